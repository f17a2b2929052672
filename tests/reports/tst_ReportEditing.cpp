/*
 * Checks editing from the report window over a real store: merging, the invoiced actions, the add,
 * edit and merge sheets with cancel and refusals, undo and redo of each change, the sheet's own
 * context, name completion, Ctrl+Return and the selection after deletion. A test calls save for
 * each activity and only then open, which creates the controller and replaces the deletion
 * question with a callback that records the message and answers yes. Changes are driven through
 * named actions, keys sent to the table or sheet methods, and contents reads the file through a
 * fresh context, so before-and-after comparisons see only what was saved.
 */
#include "ReportWindowProbe.h"
#include "StoreFixture.h"
#include "TestHome.h"
#include "core/entities/Activity.h"
#include "core/entities/DeletedActivity.h"
#include "core/settings/PdSettings.h"
#include "core/store/Context.h"
#include "core/tracking/ActivityEditing.h"
#include "reports/EditActivityWindowController.h"
#include "reports/MergeActivitiesWindowController.h"
#include "reports/PdDatePicker.h"
#include "reports/ReportEditing.h"
#include "reports/ReportTableModel.h"
#include "reports/ReportWindowController.h"
#include "widgets/ActivityTextView.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCompleter>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStringListModel>
#include <QTableView>
#include <QTest>
#include <QUndoStack>

#include <memory>

namespace {

QDateTime local(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2016, 3, day), QTime(hour, minute));
}

// A report window over a real store, on the week of Wednesday 2016-03-16, with deletions confirmed.
class Fixture
{
public:
    // The clock stands at Wednesday 16 March 18:00; saves made by the sheets take this as their
    // modification time.
    Fixture()
        : store(local(16, 18))
        , settingsFile(store.folder() + QStringLiteral("/Pendulo.conf"), QSettings::IniFormat)
        , settings(&settingsFile)
    {}

    // The unique_ptr owns the window, so closing must not delete it; the confirmation callback
    // lets deletions go ahead without a dialog while the test checks the recorded messages.
    ReportWindowController &open()
    {
        window = std::make_unique<ReportWindowController>(store.context(), settings, store.clock());
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->editing()->setConfirmation([this](const QString &message, const QString &) {
            confirmations.append(message);
            return true;
        });
        return *window;
    }

    // modifiedAt is set to 14 March 08:00, earlier than the clock, so a later save or undo that
    // stamps the clock's time shows as a change. The uid lets tests find the activity again in
    // other contexts.
    QString save(const QString &text, const QDateTime &from, const QDateTime &to, bool invoiced = false)
    {
        Activity *activity = StoreFixture::makeActivity(store.context(), text, from, to);
        activity->setInvoiced(invoiced);
        activity->setModifiedAt(local(14, 8));
        (void)store.context().save(); // the test's own checks show a failed save
        return activity->uid();
    }

    void select(const QList<int> &rows) { ReportWindowProbe::selectRows(*window, rows); }

    // Every stored activity as "text|from|to|invoiced" (hours and minutes), oldest first, then the
    // tombstones' count, read over a connection of its own.
    QStringList contents()
    {
        // The new context reads the file, not the unsaved state of the report's or a sheet's
        // context; the tombstone count makes deletions and their undo visible.
        std::unique_ptr<Context> context = store.store().newContext(false);
        QStringList lines;
        for (Activity *activity : context->fetch<Activity>({{}, {}, QStringLiteral("time_from"), -1}).value())
            lines.append(
                QStringLiteral("%1|%2|%3|%4")
                    .arg(activity->text(), activity->timeFrom().toString(QStringLiteral("d HH:mm")),
                         activity->timeTo().toString(QStringLiteral("d HH:mm")),
                         activity->isInvoiced() ? QStringLiteral("invoiced") : QStringLiteral("open")));
        lines.append(
            QStringLiteral("tombstones %1").arg(context->count(EntityType::DeletedActivity).value()));
        return lines;
    }

    // The cast yields null when no sheet is open or the sheet is of another type, which the tests
    // check.
    template <class Sheet> Sheet *sheet() const { return qobject_cast<Sheet *>(window->editing()->sheet()); }

    StoreFixture store;
    QSettings settingsFile;
    PdSettings settings;
    std::unique_ptr<ReportWindowController> window;
    QStringList confirmations;
};

// sendEvent delivers the key at once to the table, without focus or an active window; text carries
// the typed character for keys such as I.
void press(ReportWindowController &window, int key, const QString &text = {})
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(window.tableView(), &event);
}

} // namespace

class tst_ReportEditing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { TestHome::reset(); }

    void mergeOfThreeWithMixedInvoicedNeedsAChoice()
    {
        Fixture f;
        f.save(QStringLiteral("Call @Acme"), local(14, 9), local(14, 10), true);
        f.save(QStringLiteral("Mail"), local(15, 9), local(15, 9, 30));
        // Rows are listed newest first: this one (16th), Mail (15th), then the invoiced Call
        // (14th). The durations 1 h + 30 min + 30 min give the total of 02:00:00.
        f.save(QStringLiteral("call  @acme "), local(16, 13), local(16, 13, 30));
        ReportWindowController &window = f.open();
        f.select({0, 1, 2});
        window.editing()->updateActions();
        QAction *merge = window.action(QStringLiteral("mergeSelectedActivities"));
        QVERIFY(merge->isEnabled());
        QCOMPARE(merge->text(), QStringLiteral("Merge 3 activities"));
        merge->trigger();
        auto *sheet = f.sheet<MergeActivitiesWindowController>();
        QVERIFY(sheet);
        QCOMPARE(sheet->durationLabel()->text(), QStringLiteral("Total duration: 02:00:00"));
        // The proposal joins the texts newest first with a blank line; "Call @Acme" does not
        // appear next to "call  @acme ", which differs only in case and spaces.
        QCOMPARE(sheet->textView()->toPlainText(), QStringLiteral("call  @acme \n\nMail"));
        // One of the three is invoiced, so the box starts partly checked, and Save is refused
        // until it is set either way.
        QCOMPARE(sheet->invoicedCheckBox()->checkState(), Qt::PartiallyChecked);
        sheet->saveActivity();
        QCOMPARE(sheet->errorLine()->text(), QStringLiteral("Please specify invoiced status"));
        QVERIFY(sheet->isVisible());
        // Three activities and the tombstone line: nothing was stored.
        QCOMPARE(f.contents().size(), 4);
        sheet->invoicedCheckBox()->setCheckState(Qt::Checked);
        sheet->saveActivity();
        QVERIFY(!sheet->isVisible());
        // The merged activity ends at the newest end, 13:30, and lasts the summed 2 h, so it
        // starts at 11:30; two of the three become tombstones.
        QCOMPARE(f.contents(),
                 QStringList({"call  @acme \n\nMail|16 11:30|16 13:30|invoiced", "tombstones 2"}));
        QTRY_COMPARE(window.model()->rowCount(), 1);
    }

    // The merged text is a proposal: what the user writes instead is stored, a blank text is refused.
    void mergedTextCanBeRewritten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("after");
        // Merging A (9–10) and B (11–12) gives 10:00–12:00: the last end minus the 2 h total.
        QTest::newRow("rewritten") << "Calls @Acme" << QString()
                                   << QStringList{"Calls @Acme|16 10:00|16 12:00|open", "tombstones 1"};
        QTest::newRow("blank") << "  " << QStringLiteral("Activity can not be empty!")
                               << QStringList{"A|16 09:00|16 10:00|open", "B|16 11:00|16 12:00|open",
                                              "tombstones 0"};
    }

    void mergedTextCanBeRewritten()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QStringList, after);
        Fixture f;
        f.save(QStringLiteral("A"), local(16, 9), local(16, 10));
        f.save(QStringLiteral("B"), local(16, 11), local(16, 12));
        ReportWindowController &window = f.open();
        f.select({0, 1});
        window.action(QStringLiteral("mergeSelectedActivities"))->trigger();
        auto *sheet = f.sheet<MergeActivitiesWindowController>();
        QVERIFY(!sheet->textView()->isReadOnly());
        sheet->textView()->setPlainText(text);
        sheet->saveActivity();
        QCOMPARE(sheet->errorLine()->text(), message);
        QCOMPARE(f.contents(), after);
    }

    void invoicedTitlesFollowTheSelectionAndTheList_data()
    {
        QTest::addColumn<QList<bool>>("invoiced"); // of the listed rows, newest first
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QString>("selectionTitle");
        QTest::addColumn<bool>("selectionChecked");
        QTest::addColumn<QString>("allTitle");
        QTest::addColumn<bool>("allChecked");
        QTest::addColumn<QStringList>("afterChoosingSelection"); // "invoiced"/"open" per row, as listed
        // The selection action is checked only when every selected row is invoiced, and triggering
        // it then clears them; otherwise it marks every selected row invoiced. The all-activities
        // action is checked only when every listed row is.
        QTest::newRow("one, not invoiced")
            << QList{false, true} << QList{0} << "Mark as invoiced (selected activity)" << false
            << "Is Invoiced (all activities)" << false << QStringList{"invoiced", "invoiced"};
        QTest::newRow("one, invoiced")
            << QList{false, true} << QList{1} << "Is invoiced (selected activity)" << true
            << "Is Invoiced (all activities)" << false << QStringList{"open", "open"};
        // With no selection the action is disabled, so triggering it changes nothing.
        QTest::newRow("none selected")
            << QList{false, false} << QList<int>{} << "Mark as invoiced (selected activities)" << false
            << "Mark as invoiced (all activities)" << false << QStringList{"open", "open"};
        QTest::newRow("several, some invoiced")
            << QList{true, false, true, false} << QList{0, 1, 2, 3} << "Is Invoiced (selected activities)"
            << false << "Is Invoiced (all activities)" << false
            << QStringList{"invoiced", "invoiced", "invoiced", "invoiced"};
        QTest::newRow("several, all invoiced")
            << QList{true, true, false} << QList{0, 1} << "Is Invoiced (selected activities)" << true
            << "Is Invoiced (all activities)" << false << QStringList{"open", "open", "open"};
        QTest::newRow("several, none invoiced")
            << QList{false, false} << QList{0, 1} << "Mark as invoiced (selected activities)" << false
            << "Mark as invoiced (all activities)" << false << QStringList{"invoiced", "invoiced"};
        QTest::newRow("all invoiced")
            << QList{true, true} << QList{0} << "Is invoiced (selected activity)" << true
            << "Is Invoiced (all activities)" << true << QStringList{"open", "invoiced"};
    }

    void invoicedTitlesFollowTheSelectionAndTheList()
    {
        QFETCH(QList<bool>, invoiced);
        QFETCH(QList<int>, selected);
        QFETCH(QString, selectionTitle);
        QFETCH(bool, selectionChecked);
        QFETCH(QString, allTitle);
        QFETCH(bool, allChecked);
        QFETCH(QStringList, afterChoosingSelection);
        Fixture f;
        const qsizetype count = invoiced.size();
        // Start hours 10, 9, 8 … make row i older as i grows, so row 0 is listed first.
        for (qsizetype i = 0; i < count; ++i) // row 0 is the newest
            f.save(QStringLiteral("A%1").arg(i), local(16, int(10 - i)), local(16, int(10 - i), 30),
                   invoiced.at(i));
        ReportWindowController &window = f.open();
        f.select(selected);
        window.editing()->updateActions();
        QAction *selection = window.action(QStringLiteral("setInvoicedSelected"));
        QAction *all = window.action(QStringLiteral("setInvoicedAll"));
        QCOMPARE(selection->text(), selectionTitle);
        QCOMPARE(selection->isChecked(), selectionChecked);
        QCOMPARE(selection->isEnabled(), !selected.isEmpty());
        QCOMPARE(all->text(), allTitle);
        QCOMPARE(all->isChecked(), allChecked);
        selection->trigger();
        QStringList marks;
        const QStringList contents = f.contents();
        for (qsizetype i = 0; i < count; ++i)
            marks.append(contents.at(i).section(QLatin1Char('|'), 3));
        // contents is oldest first, the list newest first.
        std::reverse(marks.begin(), marks.end()); // newest first, as listed
        QCOMPARE(marks, afterChoosingSelection);
    }

    void cancelChangesNothing_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::newRow("add") << "add";
        QTest::newRow("edit") << "edit";
        QTest::newRow("merge") << "merge";
    }

    void cancelChangesNothing()
    {
        QFETCH(QString, sheet);
        Fixture f;
        f.save(QStringLiteral("A"), local(16, 9), local(16, 10));
        f.save(QStringLiteral("B"), local(16, 11), local(16, 12), true);
        ReportWindowController &window = f.open();
        const QStringList before = f.contents();
        if (sheet == u"add") {
            window.action(QStringLiteral("newActivity"))->trigger();
            auto *edit = f.sheet<EditActivityWindowController>();
            edit->textView()->setPlainText(QStringLiteral("New"));
            edit->endPicker()->setDateTime(local(16, 17));
            edit->cancelAction();
        } else if (sheet == u"edit") {
            f.select({0});
            // Return on the selected row opens the edit sheet for it; row 0 is B, the newer
            // activity.
            press(window, Qt::Key_Return);
            auto *edit = f.sheet<EditActivityWindowController>();
            QVERIFY(edit);
            QCOMPARE(edit->textView()->toPlainText(), QStringLiteral("B"));
            edit->textView()->setPlainText(QStringLiteral("Changed"));
            edit->cancelAction();
        } else {
            f.select({0, 1});
            window.action(QStringLiteral("mergeSelectedActivities"))->trigger();
            f.sheet<MergeActivitiesWindowController>()->cancelAction();
        }
        // Cancel leaves the file, the undo stack and the report's context untouched.
        QCOMPARE(f.contents(), before);
        QCOMPARE(window.editing()->undoStack()->count(), 0);
        QCOMPARE(f.store.context().hasChanges(), false);
    }

    void editSheetKeepsRefusalsInItsErrorLine_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("end at the start") << "end" << Activity::durationErrorReason;
        QTest::newRow("blank text") << "text" << QStringLiteral("Activity can not be empty!");
        QTest::newRow("changed meanwhile") << "changed" << ActivityEditing::changedMeanwhileMessage;
        QTest::newRow("deleted meanwhile") << "deleted" << ActivityEditing::deletedMeanwhileMessage;
    }

    void editSheetKeepsRefusalsInItsErrorLine()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        Fixture f;
        const QString uid = f.save(QStringLiteral("A"), local(16, 9), local(16, 10));
        ReportWindowController &window = f.open();
        window.editing()->editRow(0);
        auto *edit = f.sheet<EditActivityWindowController>();
        // The delete button shows only for an existing activity; the add sheet hides it.
        QVERIFY(edit->deleteButton()->isVisibleTo(edit));
        if (fault == u"end")
            edit->endPicker()->setDateTime(local(16, 9));
        if (fault == u"text")
            edit->textView()->setPlainText(QStringLiteral("   "));
        if (fault == u"changed" || fault == u"deleted") {
            // Another context changes or deletes the activity and saves it after the sheet loaded
            // it, so the sheet's save must notice the stored copy differs.
            std::unique_ptr<Context> other = f.store.store().newContext(false);
            Activity *activity = other->activityWithUid(uid);
            if (fault == u"changed") {
                activity->setText(QStringLiteral("Elsewhere"));
                activity->setModifiedAt(local(16, 17));
            } else {
                DeletedActivity::deleteActivity(activity, *other);
            }
            QVERIFY(other->save());
        }
        const QStringList before = f.contents();
        // A refused save keeps the sheet open, stores nothing and pushes no undo entry.
        edit->saveActivity();
        QCOMPARE(edit->errorLine()->text(), message);
        QVERIFY(edit->isVisible());
        QCOMPARE(f.contents(), before);
        QCOMPARE(window.editing()->undoStack()->count(), 0);
    }

    void undoAndRedoEveryKindOfChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("after");
        const QString a = QStringLiteral("A|16 09:00|16 10:00|open");
        const QString b = QStringLiteral("B|16 11:00|16 12:00|invoiced");
        // contents lines are oldest first, ending with the tombstone count.
        QTest::newRow("add") << "add" << QStringList{a, b, "New|16 14:00|16 15:00|open", "tombstones 0"};
        QTest::newRow("edit") << "edit" << QStringList{a, "B2|16 10:30|16 12:00|open", "tombstones 0"};
        QTest::newRow("delete") << "delete" << QStringList{a, "tombstones 1"};
        QTest::newRow("delete from the edit sheet") << "sheet delete" << QStringList{a, "tombstones 1"};
        QTest::newRow("invoiced key") << "i" << QStringList{a, "B|16 11:00|16 12:00|open", "tombstones 0"};
        QTest::newRow("invoiced for all")
            << "all" << QStringList{"A|16 09:00|16 10:00|invoiced", b, "tombstones 0"};
        // The merged text puts B, the newer activity, first.
        QTest::newRow("merge") << "merge" << QStringList{"B\n\nA|16 10:00|16 12:00|invoiced", "tombstones 1"};
    }

    // Undo brings back what was there (a deletion's tombstone goes, the restored activity is modified
    // now so that sync restores it elsewhere too); redo does the change again.
    void undoAndRedoEveryKindOfChange()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, after);
        Fixture f;
        f.save(QStringLiteral("A"), local(16, 9), local(16, 10));
        const QString b = f.save(QStringLiteral("B"), local(16, 11), local(16, 12), true);
        ReportWindowController &window = f.open();
        const QStringList before = f.contents();
        if (change == u"add") {
            window.action(QStringLiteral("newActivity"))->trigger();
            auto *edit = f.sheet<EditActivityWindowController>();
            QVERIFY(!edit->deleteButton()->isVisibleTo(edit));
            edit->textView()->setPlainText(QStringLiteral("New"));
            edit->startPicker()->setDateTime(local(16, 14));
            edit->endPicker()->setDateTime(local(16, 15));
            edit->activateWindow();
            // handleCMDEnter saves only a sheet that is the active window.
            QVERIFY(QTest::qWaitForWindowActive(edit));
            QVERIFY(window.handleCMDEnter());
        } else if (change == u"edit") {
            window.editing()->editRow(0);
            auto *edit = f.sheet<EditActivityWindowController>();
            edit->textView()->setPlainText(QStringLiteral("B2"));
            edit->startPicker()->setDateTime(local(16, 10, 30));
            edit->invoicedCheckBox()->setChecked(false);
            edit->saveActivity();
        } else if (change == u"delete") {
            f.select({0});
            press(window, Qt::Key_Delete);
            QCOMPARE(f.confirmations, QStringList{"Delete selected activities?"});
        } else if (change == u"sheet delete") {
            window.editing()->editRow(0);
            f.sheet<EditActivityWindowController>()->deleteActivity();
            QCOMPARE(f.confirmations, QStringList{"Delete activity?"});
        } else if (change == u"i") {
            f.select({0});
            press(window, Qt::Key_I, QStringLiteral("i"));
        } else if (change == u"all") {
            window.editing()->updateActions();
            window.action(QStringLiteral("setInvoicedAll"))->trigger();
        } else {
            f.select({0, 1});
            window.action(QStringLiteral("mergeSelectedActivities"))->trigger();
            f.sheet<MergeActivitiesWindowController>()->invoicedCheckBox()->setCheckState(Qt::Checked);
            f.sheet<MergeActivitiesWindowController>()->saveActivity();
        }
        QCOMPARE(f.contents(), after);
        QUndoStack *stack = window.editing()->undoStack();
        // Every kind of change is a single undo entry, a merge included.
        QCOMPARE(stack->count(), 1);

        // The clock moves to 19:00 before undo, so restored activities can be seen to take the
        // undo's time as their modification time.
        f.store.clock().setNow(local(16, 19));
        window.action(QStringLiteral("undo"))->trigger();
        // Undoing an add deletes the new activity, which leaves a tombstone, so only A and B
        // remain with one tombstone.
        QCOMPARE(f.contents(), change == u"add" ? QStringList(before.mid(0, 2)) << "tombstones 1" : before);
        if (change == u"delete" || change == u"sheet delete" || change == u"merge" || change == u"edit")
            QCOMPARE(
                std::unique_ptr<Context>(f.store.store().newContext(false))->activityWithUid(b)->modifiedAt(),
                local(16, 19));

        window.action(QStringLiteral("redo"))->trigger();
        QCOMPARE(f.contents(), after);
        // Redo moves along the stack without pushing, so the count stays 1.
        QCOMPARE(stack->count(), 1);
        // One listed row per contents line except the tombstone line.
        QTRY_COMPARE(window.model()->rowCount(), after.size() - 1);
    }

    // The sheet works on a context of its own: until Save neither the report's context nor the file
    // sees anything of the edit; Save stores it at once and the report's context follows.
    void editSheetKeepsItsChangesToItselfUntilSave()
    {
        Fixture f;
        const QString uid = f.save(QStringLiteral("A"), local(16, 9), local(16, 10));
        ReportWindowController &window = f.open();
        window.editing()->editRow(0);
        QPointer<EditActivityWindowController> edit = f.sheet<EditActivityWindowController>();
        // The sheet's context is a different object from the report's.
        QVERIFY(&edit->context() != &f.store.context());
        const QStringList before = f.contents();
        edit->textView()->setPlainText(QStringLiteral("A2 @Acme"));
        edit->endPicker()->setDateTime(local(16, 11));
        edit->invoicedCheckBox()->setChecked(true);

        QCOMPARE(edit->activity()->text(), QStringLiteral("A2 @Acme"));
        QVERIFY(edit->context().hasChanges());
        // reportCopy is kept across the save to check that the report's context takes the saved
        // values.
        Activity *reportCopy = f.store.context().activityWithUid(uid);
        QCOMPARE(reportCopy->text(), QStringLiteral("A"));
        QVERIFY(!f.store.context().hasChanges());
        QCOMPARE(f.contents(), before);

        edit->saveActivity();
        QCOMPARE(edit->errorLine()->text(), QString());
        QVERIFY(!edit->isVisible());
        QCOMPARE(f.contents(), (QStringList{"A2 @Acme|16 09:00|16 11:00|invoiced", "tombstones 0"}));
        QCOMPARE(reportCopy->text(), QStringLiteral("A2 @Acme"));
        QCOMPARE(reportCopy->timeTo(), local(16, 11));
        // The saved activity is stamped with the clock's time, 18:00.
        QCOMPARE(reportCopy->modifiedAt(), local(16, 18));
        QCOMPARE(window.editing()->undoStack()->count(), 1);
        window.editing()->undoStack()->undo();
        QCOMPARE(f.contents(), before);
    }

    // The text field completes "@project" and "#task" from the names in the store.
    void editSheetCompletesNamesFromTheStore_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("offered");
        // The offered names keep the letters as typed and take the rest from the stored name:
        // "@ac" gives "acme" and "actuaries" for Acme and Actuaries, "#SA" gives "SAles".
        QTest::newRow("project") << "Call @ac" << QStringList{"acme", "actuaries"};
        QTest::newRow("task") << "Call #SA" << QStringList{"SAles"};
        QTest::newRow("no such name") << "Call @zz" << QStringList{};
    }

    void editSheetCompletesNamesFromTheStore()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, offered);
        Fixture f;
        f.save(QStringLiteral("Call @Acme #sales"), local(16, 9), local(16, 10));
        f.save(QStringLiteral("Audit @Actuaries"), local(16, 11), local(16, 12));
        ReportWindowController &window = f.open();
        window.action(QStringLiteral("newActivity"))->trigger();
        auto *edit = f.sheet<EditActivityWindowController>();
        QVERIFY(qobject_cast<ActivityTextView *>(edit->textView()));
        QTest::keyClicks(edit->textView(), typed);
        QAbstractItemView *popup = edit->textView()->completer()->popup();
        // The popup opens only when some name matches.
        QCOMPARE(popup->isVisible(), !offered.isEmpty());
        if (!offered.isEmpty())
            QCOMPARE(qobject_cast<QStringListModel *>(edit->textView()->completer()->model())->stringList(),
                     offered);
    }

    // Ctrl+Return saves the sheet that has the focus (through the report's handleCMDEnter when the
    // program's start command takes the key, in the sheet itself otherwise); without an active sheet
    // the report lets the start command have it.
    void ctrlReturnSavesTheActiveEditSheet()
    {
        Fixture f;
        f.save(QStringLiteral("A"), local(16, 9), local(16, 10));
        ReportWindowController &window = f.open();
        // With no sheet open, handleCMDEnter returns false.
        QVERIFY(!window.handleCMDEnter());
        window.editing()->editRow(0);
        QPointer<EditActivityWindowController> edit = f.sheet<EditActivityWindowController>();
        edit->textView()->setPlainText(QStringLiteral("A2"));
        QTest::keyClick(edit->textView(), Qt::Key_Return, Qt::ControlModifier);
        // The sheet may already be deleted, which the QPointer shows as null.
        QVERIFY(!edit || !edit->isVisible());
        QCOMPARE(f.contents().constFirst(), QStringLiteral("A2|16 09:00|16 10:00|open"));

        // The sheet is deleted later through the event loop, so QTRY_VERIFY waits for it before a
        // new sheet is opened.
        QTRY_VERIFY(!edit);
        window.editing()->editRow(0);
        edit = f.sheet<EditActivityWindowController>();
        edit->textView()->setPlainText(QStringLiteral("A3"));
        QWidget elsewhere; // another window of the program, the main one say
        elsewhere.show();
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        QVERIFY(!window.handleCMDEnter()); // the sheet is not the active window
        edit->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(edit));
        QVERIFY(window.handleCMDEnter());
        QCOMPARE(f.contents().constFirst(), QStringLiteral("A3|16 09:00|16 10:00|open"));
    }

    void deletingTheSelectionReselectsAndSkipsNothingElse()
    {
        Fixture f;
        // Ten half-hour activities from 08:00 to 17:00; row 0 is A17, and rows 5 to 7 are A12, A11
        // and A10.
        for (int hour = 8; hour < 18; ++hour)
            f.save(QStringLiteral("A%1").arg(hour), local(16, hour), local(16, hour, 30));
        ReportWindowController &window = f.open();
        f.select({5, 6, 7});
        press(window, Qt::Key_Backspace);
        // Only the three selected rows go, and the selection moves to row 4, A13, just above them.
        QCOMPARE(window.model()->rowCount(), 7);
        QCOMPARE(window.selectedRows(), QList<int>{4});
        f.select({0});
        press(window, Qt::Key_Delete);
        // After the first row is deleted the new first row is selected; the four deletions leave
        // four tombstones.
        QCOMPARE(window.selectedRows(), QList<int>{0});
        QCOMPARE(f.contents().constLast(), QStringLiteral("tombstones 4"));
    }
};

QTEST_MAIN(tst_ReportEditing)
#include "tst_ReportEditing.moc"
