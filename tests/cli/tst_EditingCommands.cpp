/*
 * Runs the add, edit, delete, merge and invoice verbs as a separate pendulo program against the
 * store of a freshly reset home, then checks stdout, stderr, the exit code and the store itself.
 * init writes three activities with fixed uids through ObjectStore, so every data row starts from
 * the same state. storeContents reopens the store after a run and flattens activities and
 * tombstones into comparable strings. storeChecksum hashes the store's files, so a failing command
 * can be shown to have written nothing. The data-driven slots pair argument lists with the
 * expected output and store contents.
 */
#include "PenduloRun.h"
#include "TestHome.h"
#include "core/entities/Activity.h"
#include "core/entities/DeletedActivity.h"
#include "core/storage/StoreController.h"
#include "core/store/Context.h"
#include "core/store/ObjectStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Every sample and expected time lies on one fixed local day, so storeContents only needs to
// compare hours and minutes.
QDateTime local(int hour, int minute = 0)
{
    return QDateTime(QDate(2016, 3, 14), QTime(hour, minute));
}

// The uids are upper case. "edit every field" passes first.toLower(), so a lower-case uid must
// still find the activity.
const QString first = QStringLiteral("11111111-1111-1111-1111-111111111111");
const QString second = QStringLiteral("22222222-2222-2222-2222-222222222222");
const QString third = QStringLiteral("33333333-3333-3333-3333-333333333333");

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing file reads as empty, so a store with no -wal file beside it still hashes the same
    // way each time.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString storePath()
{
    return StoreController::storeFilePath();
}

// Every activity as "uid|text|from|to|invoiced" (hours and minutes), then a line per tombstone.
QStringList storeContents()
{
    // If the store cannot be opened, the result is the single line "no store", which fails any
    // expected list.
    std::unique_ptr<ObjectStore> store = ObjectStore::open(storePath()).valueOr(nullptr);
    if (!store)
        return {QStringLiteral("no store")};
    QStringList lines;
    // Activities are fetched sorted on time_from, which is why every expected list puts them in
    // start order, before any tombstones.
    for (Activity *activity :
         store->mainContext().fetch<Activity>({{}, {}, QStringLiteral("time_from"), -1}).value())
        lines.append(QStringLiteral("%1|%2|%3|%4|%5")
                         .arg(activity->uid(), activity->text(),
                              activity->timeFrom().toString(QStringLiteral("HH:mm")),
                              activity->timeTo().toString(QStringLiteral("HH:mm")))
                         .arg(activity->isInvoiced() ? QStringLiteral("invoiced") : QStringLiteral("open")));
    // Tombstones follow all activities, sorted on uid, each as "deleted UID".
    for (DeletedActivity *tombstone :
         store->mainContext().fetch<DeletedActivity>({{}, {}, QStringLiteral("uid"), -1}).value())
        lines.append(QStringLiteral("deleted %1").arg(tombstone->uid()));
    return lines;
}

} // namespace

// The add, edit, delete, merge and invoice verbs of the real program against the user's store.
class TestEditingCommands : public QObject
{
    Q_OBJECT

private:
    // Creates the database directory first, because the store cannot be opened in a home that
    // reset has just emptied.
    void fillStore()
    {
        QVERIFY(QDir().mkpath(StoreController::databaseDirectory()));
        PdError error;
        std::unique_ptr<ObjectStore> store = ObjectStore::open(storePath()).valueReportingTo(&error);
        QVERIFY2(store, qPrintable(error.toString()));
        Context &context = store->mainContext();
        // Only the second sample is invoiced. That makes merging it with an open one need an
        // explicit --invoiced choice.
        const struct
        {
            QString uid;
            const char *text;
            QDateTime from;
            QDateTime to;
            bool invoiced;
        } samples[] = {{first, "Call @Acme", local(9), local(10), false},
                       {second, "Offer @Acme", local(11), local(11, 30), true},
                       {third, "Review", local(13), local(14), false}};
        for (const auto &sample : samples) {
            Activity *activity = context.insertActivity();
            activity->setUid(sample.uid);
            activity->setText(QString::fromUtf8(sample.text));
            activity->setTimeFrom(sample.from);
            activity->setTimeTo(sample.to);
            activity->setInvoiced(sample.invoiced);
        }
        // A single save commits all three inserts; an error here fails init with the store's
        // message.
        error = context.save().error();
        QVERIFY2(!error, qPrintable(error.toString()));
    }

    QByteArray storeChecksum() const
    {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // Hashes the store file together with its -wal companion, so a change that only reached
        // the log still alters the checksum.
        for (const char *suffix : {"", "-wal"})
            hash.addData(readFile(storePath() + QLatin1StringView(suffix)));
        return hash.result().toHex();
    }

private Q_SLOTS:
    void init()
    {
        TestHome::reset();
        fillStore();
    }

    void verbsChangeTheStore_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("contents");
        // The untouched forms of the three samples, reused in rows where an activity must stay as
        // it was.
        const QString call = first + QStringLiteral("|Call @Acme|09:00|10:00|open");
        const QString offer = second + QStringLiteral("|Offer @Acme|11:00|11:30|invoiced");
        const QString review = third + QStringLiteral("|Review|13:00|14:00|open");

        // The two end times use a space and a 'T' between date and time, so both spellings must
        // parse.
        QTest::newRow("edit every field")
            << QStringList{"edit",       first.toLower(),
                           "--from",     "2016-03-14 08:30",
                           "--to",       "2016-03-14T10:15:00",
                           "--text",     "Call @Beta",
                           "--invoiced", "yes"}
            << "Saved " + first << QStringList{first + "|Call @Beta|08:30|10:15|invoiced", offer, review};
        QTest::newRow("edit the text alone")
            << QStringList{"edit", third, "--text", "Review #qa"} << "Saved " + third
            << QStringList{call, offer, third + "|Review #qa|13:00|14:00|open"};
        // Deleting leaves one tombstone per uid, listed after the remaining activity.
        QTest::newRow("delete two") << QStringList{"delete", first, third} << "Deleted 2 activities"
                                    << QStringList{offer, "deleted " + first, "deleted " + third};
        // The merge keeps the last uid given and joins the texts in reverse order with blank
        // lines. The durations add up to 1 h + 30 min + 1 h = 2:30, placed to end at the latest
        // end, 14:00, so the merged activity starts at 11:30.
        QTest::newRow("merge with the invoiced choice")
            << QStringList{"merge", "--invoiced", "no", first, second, third}
            << "Merged 3 activities into " + third
            << QStringList{third + "|Review\n\nOffer @Acme\n\nCall @Acme|11:30|14:00|open",
                           "deleted " + first, "deleted " + second};
        // Both activities are open, so no --invoiced is needed. Two hours ending at 14:00 start at
        // 12:00.
        QTest::newRow("merge that agrees on invoiced")
            << QStringList{"merge", first, third} << "Merged 2 activities into " + third
            << QStringList{offer, third + "|Review\n\nCall @Acme|12:00|14:00|open", "deleted " + first};
        // The second activity is already invoiced, so naming both marks only one.
        QTest::newRow("invoice by uid")
            << QStringList{"invoice", first, second} << "Marked 1 activity as invoiced"
            << QStringList{first + "|Call @Acme|09:00|10:00|invoiced", offer, review};
        // The project is given as lower-case "acme" and still selects the @Acme activities of that
        // day. Only the open one is counted as marked.
        QTest::newRow("invoice by report options")
            << QStringList{"invoice", "--period", "day", "--date", "2016-03-14", "--project", "acme"}
            << "Marked 1 activity as invoiced"
            << QStringList{first + "|Call @Acme|09:00|10:00|invoiced", offer, review};
        // Undo over all periods only reaches the second activity, the single invoiced one.
        QTest::newRow("invoice undo")
            << QStringList{"invoice", "--undo", "--period", "all"} << "Marked 1 activity as not invoiced"
            << QStringList{call, second + "|Offer @Acme|11:00|11:30|open", review};
    }

    void verbsChangeTheStore()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, output);
        QFETCH(QStringList, contents);
        // A success must write nothing to stderr and print exactly one line, ending in a newline.
        const PenduloRun run = runPendulo(arguments);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, output + QLatin1Char('\n'));
        QCOMPARE(storeContents(), contents);
    }

    // add prints only the new uid. The report run with --uids must then begin its first row after
    // the header with that uid and a two-space column gap.
    void addPrintsTheUidOfTheNewActivity()
    {
        const PenduloRun run = runPendulo(
            {"add", "--from", "2016-03-14 15:00", "--to", "2016-03-14 16:45", "Write @Acme #docs"});
        QCOMPARE(run.exitCode, 0);
        const QString uid = run.out.trimmed();
        QVERIFY(storeContents().contains(uid + QStringLiteral("|Write @Acme #docs|15:00|16:45|open")));
        const PenduloRun report = runPendulo({"report", "--uids", "--period", "day", "--date", "2016-03-14"});
        QCOMPARE(report.exitCode, 0);
        QVERIFY(report.out.startsWith(QStringLiteral("Uid ")));
        QVERIFY(report.out.split(QLatin1Char('\n')).value(1).startsWith(uid + QStringLiteral("  ")));
    }

    // Exit code 2 marks misuse of the command line (missing or malformed options); 1 marks input
    // the program rejects after parsing, such as an empty text or an unknown uid.
    void failuresLeaveTheStoreUnchanged_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error");
        QTest::newRow("add without --to") << QStringList{"add", "--from", "2016-03-14 15:00", "X"} << 2
                                          << "pendulo add: --from and --to are required";
        QTest::newRow("add with a malformed date")
            << QStringList{"add", "--from", "14.3.2016", "--to", "2016-03-14 16:00", "X"} << 2
            << "pendulo add: invalid --from \"14.3.2016\" (use YYYY-MM-DD HH:MM[:SS])";
        QTest::newRow("add ending at its start")
            << QStringList{"add", "--from", "2016-03-14 15:00", "--to", "2016-03-14 15:00", "X"} << 1
            << "pendulo add: Duration must be atleast one second long";
        QTest::newRow("add with a blank text")
            << QStringList{"add", "--from", "2016-03-14 15:00", "--to", "2016-03-14 16:00", "  "} << 1
            << "pendulo add: Activity can not be empty!";
        QTest::newRow("add in year 999")
            << QStringList{"add", "--from", "0999-03-14 15:00", "--to", "2016-03-14 16:00", "X"} << 1
            << "pendulo add: The start and the end must lie within the years 1000 to 9999";
        QTest::newRow("edit with nothing to change")
            << QStringList{"edit", first} << 2
            << "pendulo edit: nothing to change; see 'pendulo edit --help'";
        QTest::newRow("edit an unknown uid") << QStringList{"edit", "NOPE", "--text", "X"} << 1
                                             << "pendulo edit: No activity has the uid NOPE";
        QTest::newRow("edit the end before the start")
            << QStringList{"edit", first, "--to", "2016-03-14 08:00"} << 1
            << "pendulo edit: Duration must be atleast one second long";
        QTest::newRow("edit with a bad invoiced value") << QStringList{"edit", first, "--invoiced", "maybe"}
                                                        << 2 << "pendulo edit: --invoiced takes yes or no";
        // One unknown uid refuses the whole command, so the known first activity must not be
        // deleted either; the checksum shows this.
        QTest::newRow("delete with one unknown uid")
            << QStringList{"delete", first, "NOPE"} << 1 << "pendulo delete: No activity has the uid NOPE";
        QTest::newRow("delete nothing")
            << QStringList{"delete"} << 2 << "pendulo delete: missing argument; see 'pendulo delete --help'";
        QTest::newRow("merge one") << QStringList{"merge", first} << 2
                                   << "pendulo merge: missing argument; see 'pendulo merge --help'";
        QTest::newRow("merge disagreeing invoiced marks")
            << QStringList{"merge", first, second} << 1 << "pendulo merge: Please specify invoiced status";
        QTest::newRow("invoice with neither uids nor options")
            << QStringList{"invoice"} << 2
            << "pendulo invoice: name activities by uid or choose them with report options such as --period; "
               "see 'pendulo invoice --help'";
        QTest::newRow("invoice with both") << QStringList{"invoice", "--period", "all", first} << 2
                                           << "pendulo invoice: give uids or report options, not both";
        QTest::newRow("invoice an unknown project") << QStringList{"invoice", "--project", "Nope"} << 1
                                                    << "pendulo invoice: no project named \"Nope\"";
    }

    // A failure prints one line to stderr, nothing to stdout, and leaves both store files byte for
    // byte unchanged.
    void failuresLeaveTheStoreUnchanged()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        const QByteArray before = storeChecksum();
        const PenduloRun run = runPendulo(arguments);
        QCOMPARE(run.err.trimmed(), error);
        QVERIFY(!run.err.trimmed().contains(QLatin1Char('\n')));
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.out, QString());
        QCOMPARE(storeChecksum(), before);
    }

    // The command line speaks English to everyone, also where the desktop program would be German: its
    // output is read by scripts. The German translation lies beside the program, where the desktop
    // program would load it.
    void refusalsStayEnglishForAGermanUser()
    {
        // The German catalogue must exist where the desktop program looks for it, so an English
        // refusal shows the command line declined it rather than found nothing.
        QVERIFY(
            QFile::exists(QStringLiteral(PENDULO_BIN_DIR "/../share/pendulo/translations/pendulo_de.qm")));
        // Each of these variables can select the language, so all four are set to German.
        const QByteArray names[] = {"LANGUAGE", "LANG", "LC_ALL", "LC_MESSAGES"};
        for (const QByteArray &name : names)
            qputenv(name.constData(), name == "LANGUAGE" ? "de" : "de_DE.UTF-8");
        const PenduloRun ending =
            runPendulo({"add", "--from", "2016-03-14 15:00", "--to", "2016-03-14 15:00", "X"});
        const PenduloRun unknown = runPendulo({"delete", "NOPE"});
        // The variables are cleared before any comparison, so a failing QCOMPARE cannot leave
        // German settings for later tests. LANG is then set to en_US.UTF-8.
        for (const QByteArray &name : names)
            qunsetenv(name.constData());
        qputenv("LANG", "en_US.UTF-8");
        QCOMPARE(ending.err.trimmed(),
                 QStringLiteral("pendulo add: Duration must be atleast one second long"));
        QCOMPARE(unknown.err.trimmed(), QStringLiteral("pendulo delete: No activity has the uid NOPE"));
    }

    void everyVerbHasHelp_data()
    {
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QString>("usage");
        QTest::newRow("add") << "add"
                             << "Usage: pendulo add --from DATETIME --to DATETIME TEXT";
        QTest::newRow("edit") << "edit"
                              << "Usage: pendulo edit UID [options]";
        QTest::newRow("delete") << "delete"
                                << "Usage: pendulo delete UID...";
        QTest::newRow("merge") << "merge"
                               << "Usage: pendulo merge [options] UID UID...";
        QTest::newRow("invoice") << "invoice"
                                 << "Usage: pendulo invoice [--undo] (UID... | report options)";
    }

    // Help must print its usage as the very first line, exit 0 and leave the store files
    // unchanged.
    void everyVerbHasHelp()
    {
        QFETCH(QString, verb);
        QFETCH(QString, usage);
        const QByteArray before = storeChecksum();
        const PenduloRun run = runPendulo({verb, "--help"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out.split(QLatin1Char('\n')).constFirst(), usage);
        QCOMPARE(storeChecksum(), before);
    }
};

QTEST_GUILESS_MAIN(TestEditingCommands)
#include "tst_EditingCommands.moc"
