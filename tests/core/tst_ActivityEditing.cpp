/*
 * Checks ActivityEditing, a service that adds, edits, removes, merges and marks activities
 * invoiced in one call each, and returns an Outcome holding a message and a list of changes. A
 * fixture saves activities stamped at 08:00 while the clock reads 18:00, so a modification time of
 * 18:00 shows that the service touched a record. Each refused operation must leave rows,
 * tombstones and the context unchanged. Successful outcomes are inverted with inverseOf and
 * replayed through apply for undo and redo. A last case attaches an ActivityManager with a running
 * activity and checks that the service follows tracking rules for it.
 */
#include "StoreFixture.h"
#include "core/entities/Activity.h"
#include "core/entities/DeletedActivity.h"
#include "core/settings/PdSettings.h"
#include "core/store/Context.h"
#include "core/tracking/ActivityEditing.h"
#include "core/tracking/ActivityManager.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace {

// Every time in this file falls on this date, so tests give times by hour alone.
const QDate day(2016, 3, 14);

QDateTime at(int hour, int minute = 0, int second = 0)
{
    return QDateTime(day, QTime(hour, minute, second));
}

// A store with an editing service over its main context; the clock stands at 18:00.
struct EditingFixture
{
    // Declared before editing, so the store exists when editing is built from its context and
    // clock; members initialise in declaration order.
    StoreFixture store{at(18)};
    ActivityEditing editing{store.context(), store.clock()};

    // Saves through the context directly, not through the service, and sets modifiedAt to 08:00,
    // so later changes by the service show as 18:00.
    QString save(const QString &text, const QDateTime &from, const QDateTime &to, bool invoiced = false)
    {
        Activity *activity = StoreFixture::makeActivity(store.context(), text, from, to);
        activity->setInvoiced(invoiced);
        activity->setModifiedAt(at(8));
        (void)store.context().save(); // the test's own checks show a failed save
        return activity->uid();
    }
    // An unknown or deleted uid yields a default ActivityState, so tests can compare fields
    // without checking for presence.
    ActivityState state(const QString &uid) { return editing.state(uid).value_or(ActivityState{}); }
    qint64 activities() const { return store.rowCount(QStringLiteral("activity")); }
    qint64 tombstones() const { return store.rowCount(QStringLiteral("deleted_activity")); }
    // True if any DeletedActivity row has this uid; value() assumes the fetch succeeded.
    bool hasTombstone(const QString &uid)
    {
        return !store.context()
                    .fetch<DeletedActivity>({QStringLiteral("uid = ?"), {uid}, {}, -1})
                    .value()
                    .isEmpty();
    }
    // Changes the activity as a second writer (a sync run, another process) would.
    void changeElsewhere(const QString &uid, const QString &text)
    {
        // A separate context writes and saves, so the main context sees the change only through
        // the store.
        std::unique_ptr<Context> other = store.store().newContext(false);
        Activity *activity = other->activityWithUid(uid);
        activity->setText(text);
        // 17:00 differs from the 08:00 the service captured, so the stored record no longer
        // matches earlier snapshots.
        activity->setModifiedAt(at(17));
        QVERIFY(other->save());
    }
};

} // namespace

class TestActivityEditing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a text, a span and the message add must return, where a null message means
    // success. Empty or blank text, spans under one whole second, ends at or before the start,
    // years outside 1000 to 9999 and invalid ends are all refused.
    void addRefusesWhatTheRulesForbid_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QString>("message");
        QTest::newRow("valid") << "Call @Acme" << at(9) << at(10) << QString();
        QTest::newRow("one second") << "Call" << at(9) << at(9, 0, 1) << QString();
        QTest::newRow("empty text") << "" << at(9) << at(10) << ActivityManager::emptyActivityMessage;
        QTest::newRow("only spaces") << " \t " << at(9) << at(10) << ActivityManager::emptyActivityMessage;
        QTest::newRow("end equals start") << "Call" << at(9) << at(9) << Activity::durationErrorReason;
        QTest::newRow("end before start") << "Call" << at(10) << at(9) << Activity::durationErrorReason;
        // 999 ms floors to zero seconds, the same as equal ends.
        QTest::newRow("under a second")
            << "Call" << at(9) << at(9).addMSecs(999) << Activity::durationErrorReason;
        QTest::newRow("year 999") << "Call" << QDateTime(QDate(999, 12, 31), QTime(9, 0)) << at(10)
                                  << "The start and the end must lie within the years 1000 to 9999";
        QTest::newRow("year 10000") << "Call" << at(9) << QDateTime(QDate(10000, 1, 2), QTime(9, 0))
                                    << "The start and the end must lie within the years 1000 to 9999";
        // An invalid end is reported as an invalid date rather than as a duration problem.
        QTest::newRow("no end") << "Call" << at(9) << QDateTime()
                                << "The start and the end must be valid dates";
    }

    void addRefusesWhatTheRulesForbid()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(QString, message);
        EditingFixture fixture;
        const ActivityEditing::Outcome outcome = fixture.editing.add(text, from, to);
        QCOMPARE(outcome.message, message);
        // Exactly one row exists on success and none on refusal.
        QCOMPARE(fixture.activities(), message.isNull() ? 1 : 0);
        // Either way the context holds no pending changes afterwards: success is saved and refusal
        // leaves nothing behind.
        QCOMPARE(fixture.store.context().hasChanges(), false);
        if (message.isNull()) {
            // The first change names the added activity; value(0) gives a default change if the
            // list is empty.
            const ActivityState added = fixture.state(outcome.changes.value(0).uid());
            QCOMPARE(added.text, text);
            QCOMPARE(added.timeFrom, from);
            // The modification time is the clock's 18:00.
            QCOMPARE(added.modifiedAt, at(18));
        }
    }

    // edit takes the state the caller saw and the wanted state; if the stored activity changed or
    // was deleted since, edit refuses with a message and leaves the other change in place.
    void editChecksThatNothingChangedMeanwhile_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing") << "" << QString();
        QTest::newRow("changed elsewhere") << "changed" << ActivityEditing::changedMeanwhileMessage;
        QTest::newRow("deleted elsewhere") << "deleted" << ActivityEditing::deletedMeanwhileMessage;
    }

    void editChecksThatNothingChangedMeanwhile()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, message);
        EditingFixture fixture;
        const QString uid = fixture.save(QStringLiteral("Call"), at(9), at(10));
        const ActivityState original = fixture.state(uid);
        if (meanwhile == u"changed")
            fixture.changeElsewhere(uid, QStringLiteral("Elsewhere"));
        if (meanwhile == u"deleted")
            QVERIFY(fixture.editing.remove({uid}).ok());
        ActivityState edited = original;
        edited.text = QStringLiteral("Call @Acme");
        edited.timeTo = at(11);
        edited.invoiced = true;
        const ActivityEditing::Outcome outcome = fixture.editing.edit(original, edited);
        QCOMPARE(outcome.message, message);
        if (meanwhile == u"changed")
            QCOMPARE(fixture.state(uid).text, QStringLiteral("Elsewhere"));
        if (!message.isNull())
            return;
        const ActivityState saved = fixture.state(uid);
        QCOMPARE(saved.text, QStringLiteral("Call @Acme"));
        QCOMPARE(saved.timeTo, at(11));
        QVERIFY(saved.invoiced);
        QCOMPARE(saved.modifiedAt, at(18));
        // createdAt survives while modifiedAt moves to the clock's time.
        QCOMPARE(saved.createdAt, original.createdAt);
    }

    // Each row runs one operation that must fail; the body then checks that both seeded
    // activities, their values and the context are as before, with no tombstones.
    void failedOperationsLeaveTheStoreAsItWas_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("message");
        QTest::newRow("edit to empty text") << "edit" << ActivityManager::emptyActivityMessage;
        QTest::newRow("delete with an unknown uid") << "delete"
                                                    << "No activity has the uid NOPE";
        QTest::newRow("merge of one") << "merge one"
                                      << "Merging needs at least two activities";
        QTest::newRow("merge without invoiced choice") << "merge" << ActivityEditing::invoicedUnsetMessage;
        QTest::newRow("invoice with an unknown uid") << "invoice"
                                                     << "No activity has the uid NOPE";
    }

    void failedOperationsLeaveTheStoreAsItWas()
    {
        QFETCH(QString, operation);
        QFETCH(QString, message);
        EditingFixture fixture;
        const QString first = fixture.save(QStringLiteral("A"), at(9), at(10));
        const QString second = fixture.save(QStringLiteral("B"), at(11), at(12), true);
        const ActivityState before = fixture.state(first);
        ActivityEditing::Outcome outcome;
        if (operation == u"edit") {
            ActivityState edited = before;
            edited.text = QStringLiteral("  ");
            outcome = fixture.editing.edit(before, edited);
        } else if (operation == u"delete") {
            // One unknown uid among valid ones refuses the whole removal, so first is not deleted
            // either.
            outcome = fixture.editing.remove({first, QStringLiteral("NOPE")});
        } else if (operation == u"merge one") {
            // The same uid twice counts as a single activity, which is too few to merge.
            outcome = fixture.editing.merge({first, first}, true);
        } else if (operation == u"merge") {
            // With mixed invoiced flags and no choice, merge refuses; merge_data shows that no
            // choice is needed when all flags agree.
            outcome = fixture.editing.merge({first, second}, std::nullopt);
        } else {
            outcome = fixture.editing.setInvoiced({first, QStringLiteral("NOPE")}, true);
        }
        QCOMPARE(outcome.message, message);
        QVERIFY(outcome.changes.isEmpty());
        QCOMPARE(fixture.activities(), 2);
        QCOMPARE(fixture.tombstones(), 0);
        // sameAs compares the full state, so any partial write would fail this check.
        QVERIFY(fixture.state(first).sameAs(before));
        QVERIFY(!fixture.store.context().hasChanges());
    }

    // remove deletes each listed activity, leaves one tombstone per uid and none for activities it
    // was not given.
    void deleteRecordsATombstonePerActivity()
    {
        EditingFixture fixture;
        const QString first = fixture.save(QStringLiteral("A"), at(9), at(10));
        const QString second = fixture.save(QStringLiteral("B"), at(11), at(12));
        const QString kept = fixture.save(QStringLiteral("C"), at(13), at(14));
        QVERIFY(fixture.editing.remove({first, second}).ok());
        QCOMPARE(fixture.activities(), 1);
        QVERIFY(fixture.hasTombstone(first));
        QVERIFY(fixture.hasTombstone(second));
        QVERIFY(!fixture.hasTombstone(kept));
    }

    // Each row seeds activities with texts, spans as from/to pairs and invoiced flags, merges them
    // all, and states the surviving text, span and flag. The merged span ends where the newest
    // activity ends and starts earlier by the sum of all durations. Texts join newest first by
    // start, separated by blank lines; blank texts and texts that match ignoring case and spacing
    // are dropped.
    void merge_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<QDateTime>>("spans"); // from, to per activity
        QTest::addColumn<QList<bool>>("invoiced");
        QTest::addColumn<std::optional<bool>>("choice");
        QTest::addColumn<QString>("mergedText");
        QTest::addColumn<QDateTime>("mergedFrom");
        QTest::addColumn<QDateTime>("mergedTo");
        QTest::addColumn<bool>("mergedInvoiced");
        // 1 h plus 1 h before 12:00 gives a start of 10:00; B started later, so it comes first.
        QTest::newRow("newest text first")
            << QStringList{"A", "B"} << QList{at(9), at(10), at(11), at(12)} << QList{false, false}
            << std::optional<bool>() << "B\n\nA" << at(10) << at(12) << false;
        // The two texts match ignoring case and spacing, so only the newer one survives, exactly
        // as written; 1 h plus 30 min before 13:30 gives 12:00.
        QTest::newRow("same text by case and spacing keeps the newest")
            << QStringList{"Call @Acme", "call  @acme "} << QList{at(10), at(11), at(13), at(13, 30)}
            << QList{false, false} << std::optional<bool>() << "call  @acme " << at(12) << at(13, 30)
            << false;
        // The blank text is dropped but its hour still counts: 1 h plus 1 h plus 30 min before
        // 12:30 gives 10:00.
        QTest::newRow("blank texts dropped")
            << QStringList{"A", "  ", "C"} << QList{at(9), at(10), at(10), at(11), at(12), at(12, 30)}
            << QList{true, true, true} << std::optional<bool>() << "C\n\nA" << at(10) << at(12, 30) << true;
        // Durations of 10, 20 and 30 minutes make one hour ending at 14:20, so the merged span
        // starts at 13:20; by start, newest first, the texts run B, C, A.
        QTest::newRow("three with mixed invoiced and a choice")
            << QStringList{"A", "B", "C"} << QList{at(9), at(9, 10), at(14), at(14, 20), at(11), at(11, 30)}
            << QList{true, false, true} << std::optional<bool>(false) << "B\n\nC\n\nA" << at(13, 20)
            << at(14, 20) << false;
    }

    void merge()
    {
        QFETCH(QStringList, texts);
        QFETCH(QList<QDateTime>, spans);
        QFETCH(QList<bool>, invoiced);
        QFETCH(std::optional<bool>, choice);
        QFETCH(QString, mergedText);
        QFETCH(QDateTime, mergedFrom);
        QFETCH(QDateTime, mergedTo);
        QFETCH(bool, mergedInvoiced);
        EditingFixture fixture;
        QStringList uids;
        for (qsizetype i = 0; i < texts.size(); ++i)
            uids.append(fixture.save(texts.at(i), spans.at(2 * i), spans.at(2 * i + 1), invoiced.at(i)));
        const ActivityEditing::Outcome outcome = fixture.editing.merge(uids, choice);
        QVERIFY2(outcome.ok(), qPrintable(outcome.message));
        QCOMPARE(fixture.activities(), 1);
        // Every merged activity except the survivor leaves a tombstone.
        QCOMPARE(fixture.tombstones(), texts.size() - 1);
        const QString survivor = fixture.store.context().fetch<Activity>().value().value(0)->uid();
        QVERIFY(!fixture.hasTombstone(survivor));
        const ActivityState merged = fixture.state(survivor);
        QCOMPARE(merged.text, mergedText);
        QCOMPARE(merged.timeFrom, mergedFrom);
        QCOMPARE(merged.timeTo, mergedTo);
        QCOMPARE(merged.invoiced, mergedInvoiced);
        QCOMPARE(merged.modifiedAt, at(18));
    }

    // Marking invoiced touches only activities whose flag changes: the one already invoiced keeps
    // its 08:00 time and yields no change.
    void invoicedMarksChangeTheModificationTime()
    {
        EditingFixture fixture;
        const QString open = fixture.save(QStringLiteral("A"), at(9), at(10));
        const QString done = fixture.save(QStringLiteral("B"), at(11), at(12), true);
        const ActivityEditing::Outcome outcome = fixture.editing.setInvoiced({open, done}, true);
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.changes.size(), 1); // the already invoiced one is left alone
        QVERIFY(fixture.state(open).invoiced);
        QCOMPARE(fixture.state(open).modifiedAt, at(18));
        QCOMPARE(fixture.state(done).modifiedAt, at(8));
    }

    // One row per operation; each is done, undone and then redone.
    void undoAndRedo_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("add") << "add";
        QTest::newRow("edit") << "edit";
        QTest::newRow("delete") << "delete";
        QTest::newRow("merge") << "merge";
        QTest::newRow("invoice") << "invoice";
    }

    // Undo brings back every value and removes the tombstones it made void; the activities it touches get
    // a new modification time, so that sync carries the undo as well. Redo does the change again.
    void undoAndRedo()
    {
        QFETCH(QString, operation);
        EditingFixture fixture;
        const QString first = fixture.save(QStringLiteral("A"), at(9), at(10));
        const QString second = fixture.save(QStringLiteral("B"), at(11), at(12), true);
        const ActivityState firstBefore = fixture.state(first);
        const ActivityState secondBefore = fixture.state(second);
        ActivityEditing::Outcome done;
        if (operation == u"add") {
            done = fixture.editing.add(QStringLiteral("C"), at(13), at(14));
        } else if (operation == u"edit") {
            ActivityState edited = firstBefore;
            edited.text = QStringLiteral("A2");
            done = fixture.editing.edit(firstBefore, edited);
        } else if (operation == u"delete") {
            done = fixture.editing.remove({first, second});
        } else if (operation == u"merge") {
            done = fixture.editing.merge({first, second}, true);
        } else {
            done = fixture.editing.setInvoiced({first}, true);
        }
        QVERIFY2(done.ok(), qPrintable(done.message));
        const qint64 activitiesAfter = fixture.activities();

        // Moving the clock to 19:00 tells the undo's own modification time apart from the 18:00 of
        // the operation.
        fixture.store.clock().setNow(at(19));
        // inverseOf turns the recorded changes into their reverse; apply checks stored state
        // against them, as undoRefusesWhenTheActivityChangedSince shows.
        const ActivityEditing::Outcome undone = fixture.editing.apply(inverseOf(done.changes));
        QVERIFY2(undone.ok(), qPrintable(undone.message));
        // Both seeded activities are back, including any that were deleted or merged away, and an
        // added one is gone.
        QCOMPARE(fixture.activities(), 2);
        for (const ActivityState &before : {firstBefore, secondBefore}) {
            const ActivityState now = fixture.state(before.uid);
            QCOMPARE(now.text, before.text);
            QCOMPARE(now.timeFrom, before.timeFrom);
            QCOMPARE(now.timeTo, before.timeTo);
            QCOMPARE(now.invoiced, before.invoiced);
            QCOMPARE(now.createdAt, before.createdAt);
            QVERIFY(!fixture.hasTombstone(before.uid));
        }
        // Undoing an add deletes the new activity, which leaves a tombstone for it.
        if (operation == u"add")
            QVERIFY(fixture.hasTombstone(done.changes.value(0).uid()));
        if (operation != u"add" && operation != u"invoice")
            QCOMPARE(fixture.state(first).modifiedAt, at(19));

        fixture.store.clock().setNow(at(20));
        // Inverting the undo's changes gives the redo, run at 20:00.
        const ActivityEditing::Outcome redone = fixture.editing.apply(inverseOf(undone.changes));
        QVERIFY2(redone.ok(), qPrintable(redone.message));
        QCOMPARE(fixture.activities(), activitiesAfter);
        // After the redo, an activity exists exactly when the original change left one, and a
        // tombstone exists exactly when it did not.
        for (const ActivityChange &change : done.changes) {
            const std::optional<ActivityState> now = fixture.editing.state(change.uid());
            QCOMPARE(now.has_value(), change.after.has_value());
            QCOMPARE(fixture.hasTombstone(change.uid()), !change.after.has_value());
            if (now)
                QCOMPARE(now->text, change.after->text);
        }
    }

    // A change by another writer between the operation and its undo makes apply refuse and keep
    // the invoiced mark.
    void undoRefusesWhenTheActivityChangedSince()
    {
        EditingFixture fixture;
        const QString uid = fixture.save(QStringLiteral("A"), at(9), at(10));
        const ActivityEditing::Outcome done = fixture.editing.setInvoiced({uid}, true);
        fixture.changeElsewhere(uid, QStringLiteral("Elsewhere"));
        const ActivityEditing::Outcome undone = fixture.editing.apply(inverseOf(done.changes));
        QCOMPARE(undone.message, ActivityEditing::changedMeanwhileMessage);
        QVERIFY(fixture.state(uid).invoiced);
    }

    // With an ActivityManager attached, edits to the running activity follow tracking rules: its
    // end stays at now, its start may not lie after now, and deleting or merging it is refused.
    void theRunningActivityFollowsTheTrackingRules_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("message");
        QTest::newRow("edit") << "edit" << QString();
        QTest::newRow("edit to empty text") << "empty" << ActivityManager::emptyActivityMessage;
        QTest::newRow("start after now") << "late start" << Activity::durationErrorReason;
        QTest::newRow("delete") << "delete" << ActivityEditing::runningDeleteMessage;
        QTest::newRow("merge") << "merge" << ActivityEditing::runningMergeMessage;
    }

    void theRunningActivityFollowsTheTrackingRules()
    {
        QFETCH(QString, operation);
        QFETCH(QString, message);
        // The clock reads 18:00 when tracking starts and is then moved to 18:10, so the running
        // end can be checked as now.
        StoreFixture store(at(18));
        // Settings go to an INI file in a temporary folder that is removed when the test ends, so
        // no user settings are read or written.
        QTemporaryDir folder;
        QSettings settingsFile(folder.filePath(QStringLiteral("Pendulo.conf")), QSettings::IniFormat);
        PdSettings settings(&settingsFile);
        ActivityManager manager(store.context(), settings, store.clock());
        ActivityEditing editing(store.context(), store.clock(), &manager);
        Activity *other = StoreFixture::saveActivity(store.context(), QStringLiteral("Other"), at(9), at(10));
        // A null return means tracking started.
        QVERIFY(manager.startTrack(QStringLiteral("Running")).isNull());
        store.clock().setNow(at(18, 10));
        const QString uid = manager.currentActivity()->uid();
        const ActivityState original = *editing.state(uid);
        ActivityState edited = original;
        edited.text = operation == u"empty" ? QStringLiteral(" ") : QStringLiteral("Running @Acme");
        // 18:20 lies after the clock's 18:10, which the duration rule refuses.
        edited.timeFrom = operation == u"late start" ? at(18, 20) : at(17);
        edited.timeTo = at(23); // the end of a running activity stays now
        // The manager must announce an accepted edit of its running activity once, and nothing on
        // refusal.
        QSignalSpy announced(&manager, &ActivityManager::currentActivityEdited);
        ActivityEditing::Outcome outcome;
        if (operation == u"delete")
            outcome = editing.remove({uid});
        else if (operation == u"merge")
            outcome = editing.merge({uid, other->uid()}, true);
        else
            outcome = editing.edit(original, edited);
        QCOMPARE(outcome.message, message);
        QVERIFY(manager.isTracking());
        QCOMPARE(manager.currentActivity()->uid(), uid);
        // Both activities remain whatever the outcome, since delete and merge are refused.
        QCOMPARE(store.rowCount(QStringLiteral("activity")), 2);
        QCOMPARE(announced.count(), message.isNull() ? 1 : 0);
        if (message.isNull()) {
            QCOMPARE(manager.currentActivity()->text(), QStringLiteral("Running @Acme"));
            QCOMPARE(manager.currentActivity()->timeFrom(), at(17));
            // The end reads the clock's 18:10, not the requested 23:00.
            QCOMPARE(manager.currentActivity()->timeTo(), at(18, 10));
            // An accepted edit leaves no unsaved changes in the context.
            QVERIFY(!store.context().hasChanges());
        } else {
            QCOMPARE(manager.currentActivity()->text(), QStringLiteral("Running"));
        }
    }
};

// Runs the slots without a GUI application object; the moc include supplies the meta-object code
// for a class defined in this .cpp file.
QTEST_GUILESS_MAIN(TestActivityEditing)
#include "tst_ActivityEditing.moc"
