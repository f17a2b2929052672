/*
 * Checks how SyncMergePolicy settles a conflict over one activity between the local store and a
 * sync folder, in three cases: two edits, an edit against a deletion, and two deletions. Each
 * _data slot builds rows that hold two timestamps and the expected outcome. The slot of the same
 * name fetches each row and compares it with the policy's answer. Every timestamp comes from at(),
 * so each row differs from one fixed UTC moment by a few seconds and milliseconds.
 */
#include "sync/SyncMergePolicy.h"

#include <QTest>

using Winner = SyncMergePolicy::Winner;

// Registers Winner with Qt's meta-type system so that QTest::addColumn<Winner> and QFETCH can
// carry it through a row.
Q_DECLARE_METATYPE(SyncMergePolicy::Winner)

// Conflicts between this computer and a sync folder about one activity.
class TestSyncMergePolicy : public QObject
{
    Q_OBJECT

    // 5 March 2016, 09:07:03.000 UTC, and moments around it.
    static QDateTime at(int second, int msec = 0)
    {
        // The seconds are added before the milliseconds. For example, at(3, 999) is 09:07:03.999
        // UTC and at(4) is 09:07:04.000 UTC, only one millisecond later.
        return QDateTime(QDate(2016, 3, 5), QTime(9, 7, 0), Qt::UTC).addSecs(second).addMSecs(msec);
    }

private Q_SLOTS:
    void editAgainstEdit_data()
    {
        QTest::addColumn<QDateTime>("local");
        QTest::addColumn<QDateTime>("remote");
        QTest::addColumn<Winner>("winner");

        QTest::newRow("remote edited later") << at(3) << at(4) << Winner::Remote;
        QTest::newRow("local edited later") << at(4) << at(3) << Winner::Local;
        // Two identical instants are a tie, and a tie goes to the local side.
        QTest::newRow("same moment keeps local") << at(3) << at(3) << Winner::Local;
        // Month files keep whole seconds: a fraction never makes one side newer.
        QTest::newRow("remote later within the second") << at(3, 100) << at(3, 900) << Winner::Local;
        // These times are only 1 ms apart but fall in different whole seconds (03 and 04), so the
        // remote side wins. Times are cut down to whole seconds, not rounded.
        QTest::newRow("remote in the next second, local late in its own")
            << at(3, 999) << at(4, 0) << Winner::Remote;
        // The remote side is 09:07:03 UTC written as 10:07:03+01:00. Compared as instants and cut
        // to whole seconds, it equals the local 09:07:03.500, so the tie keeps the local side.
        QTest::newRow("same second in other zones")
            << at(3, 500) << at(3).toOffsetFromUtc(3600) << Winner::Local;
    }
    void editAgainstEdit()
    {
        QFETCH(QDateTime, local);
        QFETCH(QDateTime, remote);
        QFETCH(Winner, winner);
        QCOMPARE(SyncMergePolicy::editAgainstEdit(local, remote), winner);
    }

    void editAgainstDeletion_data()
    {
        QTest::addColumn<QDateTime>("edited");
        QTest::addColumn<QDateTime>("deleted");
        QTest::addColumn<bool>("editSurvives");

        QTest::newRow("edit after the deletion") << at(5) << at(4) << true;
        QTest::newRow("edit before the deletion") << at(3) << at(4) << false;
        // 04.900 against 04.100 is the same whole second, which makes it the same case as the next
        // row.
        QTest::newRow("edit in the deletion's second") << at(4, 900) << at(4, 100) << false;
        // An edit that is not at least one whole second after the deletion loses, so a tie goes to
        // the deletion.
        QTest::newRow("deletion at the same moment") << at(4) << at(4) << false;
    }
    void editAgainstDeletion()
    {
        QFETCH(QDateTime, edited);
        QFETCH(QDateTime, deleted);
        QFETCH(bool, editSurvives);
        QCOMPARE(SyncMergePolicy::editOutranksDeletion(edited, deleted), editSurvives);
    }

    void deletionAgainstDeletion_data()
    {
        QTest::addColumn<QDateTime>("local");
        QTest::addColumn<QDateTime>("remote");
        QTest::addColumn<Winner>("winner");

        QTest::newRow("local deleted later") << at(5) << at(4) << Winner::Local;
        QTest::newRow("remote deleted later") << at(4) << at(5) << Winner::Remote;
        // The same deletion seen twice: the remote record replaces the local one, which changes nothing.
        QTest::newRow("same second") << at(4, 900) << at(4) << Winner::Remote;
    }
    void deletionAgainstDeletion()
    {
        QFETCH(QDateTime, local);
        QFETCH(QDateTime, remote);
        QFETCH(Winner, winner);
        QCOMPARE(SyncMergePolicy::deletionAgainstDeletion(local, remote), winner);
    }
};

QTEST_GUILESS_MAIN(TestSyncMergePolicy)
#include "tst_SyncMergePolicy.moc"
