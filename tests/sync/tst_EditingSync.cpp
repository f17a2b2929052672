/*
 * Checks that corrections made through ActivityEditing on one SyncComputer reach a second computer
 * sharing the same InMemoryRemote, and that applying their inverse undoes them on both. Each data
 * row picks one operation. The test seeds two activities on `here` and syncs both computers so
 * they start equal. It applies the operation, syncs `here` and then `there`, and compares
 * snapshots. Undo rows then apply inverseOf(done.changes) and sync again in both directions, so
 * neither side brings the corrected state back.
 */
#include "SyncComputer.h"

#include "core/entities/Activity.h"
#include "core/entities/DeletedActivity.h"
#include "core/tracking/ActivityEditing.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds a local time in March 2016, at 10:00 unless told otherwise, so the clock and every
// activity in the test fall in one month.
QDateTime day(int dayOfMonth, int hour = 10, int minute = 0)
{
    return QDateTime(QDate(2016, 3, dayOfMonth), QTime(hour, minute));
}

} // namespace

// Corrections made through the editing operations (as the report window and the command line make them)
// reach another computer through sync, and so do their undos.
class TestEditingSync : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Invoicing has no undo row, so only its forward effect is checked.
    void correctionsAndTheirUndoReachTheOtherComputer_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("undo");
        QTest::newRow("edit") << "edit" << false;
        QTest::newRow("delete") << "delete" << false;
        QTest::newRow("merge") << "merge" << false;
        QTest::newRow("invoice") << "invoice" << false;
        QTest::newRow("undo of an edit") << "edit" << true;
        QTest::newRow("undo of a delete") << "delete" << true;
        QTest::newRow("undo of a merge") << "merge" << true;
    }

    void correctionsAndTheirUndoReachTheOtherComputer()
    {
        QFETCH(QString, operation);
        QFETCH(bool, undo);
        QTemporaryDir folder;
        FakeClock clock(day(14, 9));
        auto remote = std::make_shared<InMemoryRemote>();
        SyncComputer here(folder.filePath(QStringLiteral("here")), remote, clock);
        SyncComputer there(folder.filePath(QStringLiteral("there")), remote, clock);
        // Both activities are made on `here` only; the two syncs below push them to the remote and
        // pull them onto `there`, giving a baseline of two snapshot lines.
        const QString call = here.addActivity(QStringLiteral("Call @Acme"), day(5), day(5, 11))->uid();
        const QString mail = here.addActivity(QStringLiteral("Mail @Acme"), day(5, 13), day(5, 14))->uid();
        QVERIFY(here.sync().completed());
        QVERIFY(there.sync().completed());
        const QStringList original = there.snapshot();
        QCOMPARE(original.size(), 2);

        // The clock moves before editing so the corrections happen at a later time than the first
        // sync.
        clock.advanceSecs(60);
        ActivityEditing editing(here.context(), clock);
        ActivityEditing::Outcome done;
        if (operation == u"edit") {
            ActivityState edited = *editing.state(call);
            edited.text = QStringLiteral("Call back @Beta");
            edited.timeTo = day(5, 12);
            done = editing.edit(*editing.state(call), edited);
        } else if (operation == u"delete") {
            done = editing.remove({call});
        } else if (operation == u"merge") {
            done = editing.merge({call, mail}, std::nullopt);
        } else {
            done = editing.setInvoiced({call, mail}, true);
        }
        QVERIFY2(done.ok(), qPrintable(done.message));
        // Order matters: `here` must upload before `there` downloads, or `there` would still hold
        // the old state.
        QVERIFY(here.sync().completed());
        QVERIFY(there.sync().completed());
        QCOMPARE(there.snapshot(), here.snapshot());
        // Equal snapshots alone would also pass if nothing had changed, so the baseline must
        // differ.
        QVERIFY(there.snapshot() != original);

        if (!undo)
            return;
        clock.advanceSecs(60);
        // inverseOf turns the recorded changes into ones that restore the earlier state; the undo
        // is checked locally before it is carried over.
        const ActivityEditing::Outcome undone = editing.apply(inverseOf(done.changes));
        QVERIFY2(undone.ok(), qPrintable(undone.message));
        QCOMPARE(here.snapshot(), original);
        QVERIFY(here.sync().completed());
        QVERIFY(there.sync().completed());
        QCOMPARE(there.snapshot(), original);
        // A last sync on `here` checks that pulling from the remote again does not revive the
        // corrected state.
        QVERIFY(here.sync().completed());
        QCOMPARE(here.snapshot(), original);
    }
};

QTEST_GUILESS_MAIN(TestEditingSync)
#include "tst_EditingSync.moc"
