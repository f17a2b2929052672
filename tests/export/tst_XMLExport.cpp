/*
 * Exercises ActivityExporter::exportXML end to end. Each slot builds activities through an
 * ExportFixture and writes them to a file in the fixture's directory. It then inspects the bytes,
 * asks xmllint whether the file is well-formed, and in some slots reads it back with
 * ActivityXMLReader; an empty message from exportXML counts as success. Data-driven slots vary the
 * user-defined attribute fields and the characters in the text, and a final slot checks the file
 * mode the exporter leaves on new and replaced files.
 */
#include "ExportFixture.h"
#include "core/entities/Activity.h"
#include "core/store/Context.h"
#include "export/ActivityExporter.h"
#include "export/ActivityXMLReader.h"
#include "export/ExportFormatSettings.h"

#include <QFile>
#include <QTest>

#include <sys/stat.h>

namespace {

// A file that cannot be opened yields a marker text instead of empty bytes, so a comparison
// against expected content still fails and the failure shows why.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Builds an XML-mode field whose attribute name is name; type and value are passed through
// unchanged.
CSVTokenField userField(int type, int value, const QString &name)
{
    CSVTokenField field(CSVTokenField::XMLMode, type, value);
    field.setXmlPropertyName(name);
    return field;
}

// xmllint's verdict on a file: an empty text when it is well-formed, else its complaint.
QString xmllintComplaint(const QString &path)
{
    QByteArray output, errors;
    const int exitCode =
        runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path}, &output, &errors);
    // Only a zero exit with nothing on stderr counts as well-formed; --noout keeps xmllint from
    // echoing the document, so any stderr text is a complaint.
    if (exitCode == 0 && errors.isEmpty())
        return QString();
    return QStringLiteral("exit %1: %2").arg(exitCode).arg(QString::fromUtf8(errors));
}

} // namespace

// XML files as written: structure, attribute names, escaping, and characters XML cannot carry.
class TestXMLExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every expected from and to attribute is Berlin local time, so the run stops here under any
    // other zone.
    void initTestCase() { QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Berlin")); }

    void defaultFields()
    {
        ExportFixture fixture;
        // The first text holds <, >, & and double quotes; the second activity runs past midnight
        // into 2 July.
        const QList<Activity *> activities{
            fixture.addActivity(QStringLiteral("Write <offer> & \"call\" @Acme"),
                                localTime(2016, 3, 5, 9, 7, 3), localTime(2016, 3, 5, 10, 19, 48), true,
                                QStringLiteral("AAA")),
            fixture.addActivity(QStringLiteral("Read"), localTime(2016, 7, 1, 23, 0),
                                localTime(2016, 7, 2, 0, 30), false, QStringLiteral("BBB"))};
        const QString path = fixture.filePath(QStringLiteral("out.xml"));
        QCOMPARE(ActivityExporter::exportXML(activities, path, ExportFormatSettings::getDefaultXMLFormat()),
                 QString());
        // Element content escapes <, > and & but leaves double quotes as they are, and no
        // whitespace separates the elements.
        QCOMPARE(readAll(path), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<activities>"
                                           "<activity uid=\"AAA\" invoiced=\"1\" "
                                           "from=\"2016-03-05T09:07:03\" to=\"2016-03-05T10:19:48\">"
                                           "Write &lt;offer&gt; &amp; \"call\" @Acme</activity>"
                                           "<activity uid=\"BBB\" invoiced=\"0\" "
                                           "from=\"2016-07-01T23:00:00\" to=\"2016-07-02T00:30:00\">"
                                           "Read</activity></activities>\n"));
        QCOMPARE(xmllintComplaint(path), QString());

        // An empty list still writes the declaration and an empty root, replacing the earlier
        // file.
        QCOMPARE(ActivityExporter::exportXML({}, path, ExportFormatSettings::getDefaultXMLFormat()),
                 QString());
        QCOMPARE(readAll(path),
                 QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<activities></activities>\n"));
    }

    void userFieldNames_data()
    {
        QTest::addColumn<QList<CSVTokenField>>("added");
        QTest::addColumn<QByteArray>("attributes"); // after the four fixed ones
        // User attributes follow the four fixed ones in the order the fields were added.
        QTest::newRow("user fields in order")
            << QList<CSVTokenField>{userField(400, 401, "project"), userField(200, 301, "minutes")}
            << QByteArray(" project=\"Acme\" minutes=\"73\"");
        // A repeated name keeps the first field's value.
        QTest::newRow("equal names: the first wins")
            << QList<CSVTokenField>{userField(400, 401, "p"), userField(400, 400, "p")}
            << QByteArray(" p=\"Acme\"");
        // A user field cannot override the fixed invoiced attribute.
        QTest::newRow("invoiced keeps the fixed value")
            << QList<CSVTokenField>{userField(400, 401, "invoiced")} << QByteArray();
        // A leading digit, a colon, markup or quote characters, and the reserved xmlns each make a
        // name unusable; only ok survives.
        QTest::newRow("names that are no XML names are left out")
            << QList<CSVTokenField>{userField(400, 401, "1st"),  userField(400, 401, "a:b"),
                                    userField(400, 401, "x<y"),  userField(400, 401, "xmlns"),
                                    userField(400, 401, "a\"b"), userField(400, 401, "ok")}
            << QByteArray(" ok=\"Acme\"");
        // Letters outside ASCII are valid in XML names and are written as UTF-8.
        QTest::newRow("non-Latin names")
            << QList<CSVTokenField>{userField(400, 401, "Größe"), userField(400, 401, "項目")}
            << QStringLiteral(" Größe=\"Acme\" 項目=\"Acme\"").toUtf8();
        QTest::newRow("fields without a name are left out")
            << QList<CSVTokenField>{CSVTokenField(1, 400, 401)} << QByteArray();
    }
    void userFieldNames()
    {
        QFETCH(QList<CSVTokenField>, added);
        QFETCH(QByteArray, attributes);
        ExportFixture fixture;
        const QList<Activity *> activities{
            fixture.addActivity(QStringLiteral("Offer @Acme"), localTime(2016, 3, 5, 9, 7, 3),
                                localTime(2016, 3, 5, 10, 19, 48), true, QStringLiteral("AAA"))};
        const QString path = fixture.filePath(QStringLiteral("out.xml"));
        // The added fields are appended to the default format, so the four fixed attributes come
        // first.
        QCOMPARE(ActivityExporter::exportXML(activities, path,
                                             ExportFormatSettings::getDefaultXMLFormat() + added),
                 QString());
        const QByteArray fixed(
            "<activity uid=\"AAA\" invoiced=\"1\" from=\"2016-03-05T09:07:03\" to=\"2016-03-05T10:19:48\"");
        QVERIFY2(readAll(path).contains(fixed + attributes + ">Offer @Acme</activity>"),
                 readAll(path).constData());
        QCOMPARE(xmllintComplaint(path), QString());
    }

    void valuesWithMarkupAndLineBreaksInAttributes()
    {
        ExportFixture fixture;
        // The text holds quotes, markup, a tab, a CRLF pair and a lone CR, each needing different
        // handling in attributes and in element content.
        const QString text = QStringLiteral("a \"b\" <c> & d\te\r\nf\rg");
        const QList<Activity *> activities{
            fixture.addActivity(text, localTime(2016, 3, 5, 9, 0), localTime(2016, 3, 5, 10, 0))};
        const QString path = fixture.filePath(QStringLiteral("out.xml"));
        QCOMPARE(ActivityExporter::exportXML(activities, path,
                                             ExportFormatSettings::getDefaultXMLFormat()
                                                 << userField(400, 400, "text")),
                 QString());
        // In the attribute, tab, CR and LF become character references, since a reader would
        // otherwise normalize them to spaces; in element content only CR is escaped, because
        // readers turn raw CR and CRLF into LF.
        QVERIFY(readAll(path).contains("text=\"a &quot;b&quot; &lt;c&gt; &amp; d&#9;e&#13;&#10;f&#13;g\">a "
                                       "\"b\" &lt;c&gt; &amp; d\te&#13;\nf&#13;g<"));
        QCOMPARE(xmllintComplaint(path), QString());
        const ActivityXMLReader::Result read = ActivityXMLReader::readFile(path);
        QVERIFY(read.ok());
        // Reading back must restore the text exactly, CRs included.
        QCOMPARE(read.records.value(0).text, text);
    }

    void charactersXmlCannotCarry_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("readBack");
        // U+FFFD is what the reader returns for each character XML cannot carry.
        const QString replacement(QChar(0xFFFD));
        // C0 controls other than tab, LF and CR are not XML characters and are replaced; 0x7F is
        // allowed and stays.
        QTest::newRow("control characters") << QStringLiteral("a\x01"
                                                              "b\x1f"
                                                              "c\x7f"
                                                              "d")
                                            << "a" + replacement + "b" + replacement +
                                                   "c\x7f"
                                                   "d";
        QTest::newRow("NUL") << QString(QStringLiteral("x") + QChar(0) + QStringLiteral("y"))
                             << "x" + replacement + "y";
        // A lone surrogate is no character at all, whether text follows it or it ends the string.
        QTest::newRow("unpaired high surrogate")
            << QString(QStringLiteral("x") + QChar(0xD83D) + QStringLiteral("y")) << "x" + replacement + "y";
        QTest::newRow("unpaired low surrogate at the end")
            << QString(QStringLiteral("x") + QChar(0xDE00)) << "x" + replacement;
        // U+FFFE and U+FFFF are excluded from XML's character range.
        QTest::newRow("noncharacters FFFE and FFFF")
            << QString(QChar(0xFFFE)) + QChar(0xFFFF) << replacement + replacement;
        // Surrogate pairs are complete characters and pass through untouched.
        QTest::newRow("paired surrogates stay")
            << QStringLiteral("🎉 \U0001F600") << QStringLiteral("🎉 \U0001F600");
    }
    void charactersXmlCannotCarry()
    {
        QFETCH(QString, text);
        QFETCH(QString, readBack);
        ExportFixture fixture;
        const QList<Activity *> activities{
            fixture.addActivity(text, localTime(2016, 3, 5, 9, 0), localTime(2016, 3, 5, 10, 0))};
        const QString path = fixture.filePath(QStringLiteral("out.xml"));
        QCOMPARE(ActivityExporter::exportXML(activities, path,
                                             ExportFormatSettings::getDefaultXMLFormat()
                                                 << userField(400, 400, "text")),
                 QString());
        // The file must stay well-formed after replacement, and the reader's message explains any
        // failure.
        QCOMPARE(xmllintComplaint(path), QString());
        const ActivityXMLReader::Result read = ActivityXMLReader::readFile(path);
        QVERIFY2(read.ok(), qPrintable(read.message));
        QCOMPARE(read.records.value(0).text, readBack);
    }

    // A new export is the user's alone, whatever the umask; a file the user already has keeps its
    // permissions when an export replaces it.
    void newFilesAreUserOnly()
    {
        ExportFixture fixture;
        const QString fresh = fixture.filePath(QStringLiteral("export.xml"));
        const QString shared = fixture.filePath(QStringLiteral("shared.xml"));
        QFile existing(shared);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), 0644) == 0);
        // With umask 0 a file created with default permissions would be 0666, so seeing 0600 shows
        // the exporter sets the mode itself.
        const mode_t previous = umask(0);
        // Empty activities and an empty format are enough to create the files; a null message
        // means success.
        const bool written = ActivityExporter::exportXML({}, fresh, {}).isNull() &&
                             ActivityExporter::exportXML({}, shared, {}).isNull();
        // The umask is restored before any check, since a failing QVERIFY returns from the slot at
        // once.
        umask(previous);
        QVERIFY(written);
        // Returns the permission bits, or -1 when stat fails so the comparison reports it.
        const auto mode = [](const QString &path) {
            struct stat status = {};
            return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 0777)
                                                                             : -1;
        };
        QCOMPARE(mode(fresh), 0600);
        // The existing file keeps the 0644 set above even though the export rewrote it.
        QCOMPARE(mode(shared), 0644);
    }
};

QTEST_GUILESS_MAIN(TestXMLExport)
#include "tst_XMLExport.moc"
