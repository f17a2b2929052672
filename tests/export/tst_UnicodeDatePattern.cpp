/*
 * Checks UnicodeDatePattern in both directions: format renders a QDateTime through a pattern and a
 * locale, and parse reads text back into a QDateTime. Each _data table feeds rows to a slot of the
 * same name, which fetches one row and compares. Every expected string assumes the process runs in
 * Europe/Berlin, which initTestCase enforces before anything else. A last slot writes and re-reads
 * moments near the 2016 clock changes to show the two directions agree.
 */
#include "export/UnicodeDatePattern.h"

#include <QTest>

// Date patterns in the Unicode date-field syntax, rendered and read in Europe/Berlin with an English
// (United States) locale.
class TestUnicodeDatePattern : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Under any other zone the offsets and local times below would all differ, so a failure here
    // stops the run before any row is judged; Qt Test skips the remaining slots when initTestCase
    // fails.
    void initTestCase() { QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Berlin")); }

    void formatsFields_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");

        // Saturday 5 March 2016, winter time (+01:00).
        const QDateTime winter(QDate(2016, 3, 5), QTime(9, 7, 3, 45));
        // 21:07 is past noon, so the a marker reads PM and hh gives 09.
        const QDateTime evening(QDate(2016, 3, 5), QTime(21, 7, 3));
        // 00:30 shows how each hour field treats midnight: h gives 12, K gives 0, k gives 24 and H
        // gives 0.
        const QDateTime midnight(QDate(2016, 3, 5), QTime(0, 30, 0));
        // 12:05 is the other edge of the twelve-hour clock: h gives 12, K gives 0, and the marker
        // is already PM.
        const QDateTime noon(QDate(2016, 3, 5), QTime(12, 5, 0));
        // July falls in summer time, so offsets taken from this moment read +02:00.
        const QDateTime summer(QDate(2016, 7, 1), QTime(10, 0, 0));

        // yyy pads to at least three digits, so a four-digit year prints whole.
        QTest::newRow("export date/time") << winter << "yyy-MM-dd'T'HH:mm:ss"
                                          << "2016-03-05T09:07:03";
        // Year 33 has only two digits, so yyy adds one leading zero.
        QTest::newRow("yyy pads short years to three digits")
            << QDateTime(QDate(33, 3, 5), QTime(9, 0)) << "yyy"
            << "033";
        QTest::newRow("y is the full year") << winter << "y"
                                            << "2016";
        // yy keeps the last two digits: 2005 becomes 05.
        QTest::newRow("yy is two digits") << QDateTime(QDate(2005, 1, 1), QTime(9, 0)) << "yy"
                                          << "05";
        QTest::newRow("yyyyy pads to five") << winter << "yyyyy"
                                            << "02016";
        QTest::newRow("single letters do not pad") << winter << "d.M. H:m:s"
                                                   << "5.3. 9:7:3";
        QTest::newRow("abbreviated weekday") << winter << "EEE"
                                             << "Sat";
        QTest::newRow("full weekday") << winter << "EEEE"
                                      << "Saturday";
        QTest::newRow("narrow weekday") << winter << "EEEEE"
                                        << "S";
        QTest::newRow("stand-alone abbreviated month") << winter << "LLL"
                                                       << "Mar";
        QTest::newRow("full month") << winter << "MMMM"
                                    << "March";
        // 2016 is a leap year: 31 days of January plus 29 of February plus 5 gives 65.
        QTest::newRow("day of year") << winter << "D"
                                     << "65";
        // March lies in the first quarter; one letter gives the bare number, two letters pad it,
        // and three add the Q prefix.
        QTest::newRow("quarter") << winter << "Q QQ QQQ"
                                 << "1 01 Q1";
        // 9 is the ISO week: week 1 of 2016 began Monday 4 January, and eight weeks later Monday
        // 29 February began week 9, which contains 5 March.
        QTest::newRow("week of year") << winter << "w"
                                      << "9";
        QTest::newRow("am marker") << winter << "h:mm a"
                                   << "9:07 AM";
        QTest::newRow("pm marker") << evening << "hh:mm a"
                                   << "09:07 PM";
        QTest::newRow("twelve-hour clock after midnight") << midnight << "h K k H"
                                                          << "12 0 24 0";
        QTest::newRow("twelve-hour clock at noon") << noon << "h K a"
                                                   << "12 0 PM";
        // 45 ms is 0.045 s: one S keeps only the tenths digit 0, SS gives 04 where rounding would
        // give 05, and four letters pad with a trailing zero.
        QTest::newRow("fractions are cut, not rounded") << winter << "s.S s.SS s.SSS s.SSSS"
                                                        << "3.0 3.04 3.045 3.0450";
        QTest::newRow("quoted text") << winter << "'week' w 'of' yyyy"
                                     << "week 9 of 2016";
        // Inside quotes '' yields one apostrophe, and outside quotes it does too, so ''yy prints
        // an apostrophe before 16.
        QTest::newRow("doubled quote") << evening << "h 'o''clock' ''yy"
                                       << "9 o'clock '16";
        QTest::newRow("other characters are literal") << winter << "dd/MM/yyyy, HH:mm"
                                                      << "05/03/2016, 09:07";
        // J is a reserved field letter with no output, so only HH and mm leave text.
        QTest::newRow("reserved letters print nothing") << winter << "HHJmm"
                                                        << "0907";
        // Each offset style at +01:00: Z is the basic form, ZZZZZ and xxx the extended form, X
        // hours only, O the short GMT form and ZZZZ the long GMT form.
        QTest::newRow("offset in winter") << winter << "Z|ZZZZZ|xxx|X|O|ZZZZ"
                                          << "+0100|+01:00|+01:00|+01|GMT+1|GMT+01:00";
        QTest::newRow("offset in summer") << summer << "xx|XXX|OOOO"
                                          << "+0200|+02:00|GMT+02:00";
        QTest::newRow("zone id") << summer << "VV"
                                 << "Europe/Berlin";
        QTest::newRow("empty pattern") << winter << ""
                                       << "";
    }
    void formatsFields()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        // The locale is passed explicitly, so names and markers do not depend on the machine's
        // locale.
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        QCOMPARE(UnicodeDatePattern(pattern).format(moment, english), expected);
    }

    void namesFollowTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");

        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const QLocale german(QLocale::German, QLocale::Germany);
        const QLocale french(QLocale::French, QLocale::France);
        const QDateTime winter(QDate(2016, 3, 5), QTime(9, 7, 3));

        QTest::newRow("English quarter") << english << winter << "QQQQ"
                                         << "1st quarter";
        QTest::newRow("German quarter") << german << winter << "QQQQ"
                                        << "1. Quartal";
        QTest::newRow("German month and weekday") << german << winter << "EEEE, d. MMMM y"
                                                  << "Samstag, 5. März 2016";
        // French weekday names are lowercase; the numeric fields still use the digits 0 to 9.
        QTest::newRow("French weekday, digits stay ASCII") << french << winter << "EEEE dd/MM"
                                                           << "samedi 05/03";
        QTest::newRow("era") << english << winter << "G GGGG"
                             << "AD Anno Domini";
        // Before 1582 the month is still that of the Gregorian calendar QDate counts with (2 March 1000
        // was 26 February in the Julian one).
        QTest::newRow("month of an early date")
            << english << QDateTime(QDate(1000, 3, 2), QTime(12, 0)) << "MMMM d"
            << "March 2";
    }
    void namesFollowTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QDateTime, moment);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(UnicodeDatePattern(pattern).format(moment, locale), expected);
    }

    void formatsInLocalTime()
    {
        // A moment given in UTC is rendered in the local zone.
        const QDateTime utc(QDate(2016, 3, 5), QTime(8, 7, 3), Qt::UTC);
        // format is called here without a locale; 08:07 UTC plus the one-hour winter offset gives
        // 09:07.
        QCOMPARE(UnicodeDatePattern(QStringLiteral("HH:mm:ss")).format(utc), QStringLiteral("09:07:03"));
        // An invalid QDateTime formats to an empty text.
        QCOMPARE(UnicodeDatePattern(QStringLiteral("HH")).format(QDateTime()), QString());
    }

    void parses_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");

        const QString exportPattern = QStringLiteral("yyy-MM-dd'T'HH:mm:ss");
        // Rows that expect an invalid QDateTime mean parse must reject the text.
        QTest::newRow("export date/time")
            << exportPattern << "2016-03-05T09:07:03" << QDateTime(QDate(2016, 3, 5), QTime(9, 7, 3));
        // yyy sets no upper width, so five year digits are read as year 12016.
        QTest::newRow("five-digit year")
            << exportPattern << "12016-03-05T09:07:03" << QDateTime(QDate(12016, 3, 5), QTime(9, 7, 3));
        QTest::newRow("summer time") << exportPattern << "2016-07-01T23:59:59"
                                     << QDateTime(QDate(2016, 7, 1), QTime(23, 59, 59));
        // Two-letter numeric fields accept a single digit when a separator follows.
        QTest::newRow("single digits")
            << exportPattern << "2016-3-5T9:7:3" << QDateTime(QDate(2016, 3, 5), QTime(9, 7, 3));
        // The quoted T is literal text and must match exactly.
        QTest::newRow("space instead of T") << exportPattern << "2016-03-05 10:00:00" << QDateTime();
        QTest::newRow("trailing text") << exportPattern << "2016-03-05T10:00:00Z" << QDateTime();
        QTest::newRow("missing seconds") << exportPattern << "2016-03-05T10:00" << QDateTime();
        // Numbers that are in range for their fields still fail when together they name no real
        // day.
        QTest::newRow("no such day") << exportPattern << "2016-02-30T10:00:00" << QDateTime();
        QTest::newRow("hour 24") << exportPattern << "2016-03-05T24:00:00" << QDateTime();
        QTest::newRow("three-digit minutes") << exportPattern << "2016-03-05T10:000:00" << QDateTime();
        QTest::newRow("empty") << exportPattern << "" << QDateTime();
        // With no separators each field consumes exactly its pattern width: 2016, 03, 05, 09, 07,
        // 03.
        QTest::newRow("adjacent fields take their width")
            << "yyyyMMddHHmmss"
            << "20160305090703" << QDateTime(QDate(2016, 3, 5), QTime(9, 7, 3));
        // Without date fields the date defaults to 1 January 1970; SSS reads 045 as 45 ms.
        QTest::newRow("fraction") << "HH:mm:ss.SSS"
                                  << "09:07:03.045" << QDateTime(QDate(1970, 1, 1), QTime(9, 7, 3, 45));
        // MMM is not read back, so this text is rejected.
        QTest::newRow("names cannot be read") << "dd MMM yyyy"
                                              << "05 Mar 2016" << QDateTime();
    }
    void parses()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const QDateTime parsed = UnicodeDatePattern(pattern).parse(text);
        // Validity is compared first so that a row expecting rejection fails on that alone,
        // without comparing two invalid values.
        QCOMPARE(parsed.isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(parsed, expected);
    }

    void writtenTextReadsBack()
    {
        const UnicodeDatePattern pattern(QStringLiteral("yyy-MM-dd'T'HH:mm:ss"));
        // The second and third moments fall on the days Berlin's clocks changed in 2016: 01:59:59
        // is just before the hour that repeats in October, and 03:00 is just after the hour
        // skipped in March.
        for (const QDateTime &moment : {QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)),
                                        QDateTime(QDate(2016, 10, 30), QTime(1, 59, 59)),
                                        QDateTime(QDate(2016, 3, 27), QTime(3, 0, 0))})
            QCOMPARE(pattern.parse(pattern.format(moment)), moment);
    }
};

// Builds main around a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestUnicodeDatePattern)
#include "tst_UnicodeDatePattern.moc"
