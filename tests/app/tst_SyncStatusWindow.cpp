// The sync status window over real runs of the sync manager on the in-memory backend: a run held at its
// fetch shows its progress and can be cancelled from the window; ended runs show their outcome and log.

#include "app/window/PDSyncStatusWindowController.h"

#include "SyncManagerFixture.h"
#include "sync/PDSyncService.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class TestSyncStatusWindow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SyncManagerFixture> m_sync;

    static QPushButton *button(PDSyncStatusWindowController &window, const char *name)
    {
        return window.findChild<QPushButton *>(QLatin1String(name));
    }

    // Starts a run and waits for its end; the run's outcome as the manager told it.
    int runToTheEnd()
    {
        PDSyncManager &manager = m_sync->manager();
        QSignalSpy changes(&manager, &PDSyncManager::syncOperationChanged);
        manager.startSync();
        if (!QTest::qWaitFor([&] { return changes.size() >= 2; }, 30000))
            return 0;
        return changes.at(1).at(1).toInt();
    }

private Q_SLOTS:
    void init()
    {
        m_sync = std::make_unique<SyncManagerFixture>();
        QVERIFY2(m_sync->isReady(), qPrintable(m_sync->openError()));
    }

    void cleanup() { m_sync.reset(); }

    void withoutARunItWaits()
    {
        PDSyncStatusWindowController window;
        window.setSyncService(nullptr);
        QCOMPARE(window.statusText(), QStringLiteral("Initializing sync service..."));
        QVERIFY(window.isSpinning());
        QCOMPARE(button(window, "syncCancelButton")->text(), QStringLiteral("Cancel"));
        QVERIFY(!button(window, "syncCancelButton")->isEnabled());
    }

    void cancelFromTheWindow()
    {
        m_sync->holdFetches(true);
        PDSyncManager &manager = m_sync->manager();
        QSignalSpy changes(&manager, &PDSyncManager::syncOperationChanged);
        manager.startSync();
        auto *window = new PDSyncStatusWindowController;
        QPointer<PDSyncStatusWindowController> guard(window);
        window->setSyncService(manager.sharedCurrentSyncService());
        window->show();
        QVERIFY(window->isSpinning());
        // Cancelling a run that has not begun ends it at once; this case wants one under way.
        QTRY_VERIFY_WITH_TIMEOUT(m_sync->isFetchHeld(), 30000);
        QPushButton *cancel = button(*window, "syncCancelButton");
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        QVERIFY(cancel->isEnabled());
        QVERIFY(button(*window, "syncDetailsButton")->isHidden());

        cancel->click();
        QCOMPARE(window->statusText(), QStringLiteral("Cancelling sync operation..."));
        QVERIFY(!cancel->isEnabled());
        m_sync->releaseFetch();

        QTRY_COMPARE_WITH_TIMEOUT(window->statusText(), QStringLiteral("Operation cancelled."), 30000);
        QVERIFY(!window->isSpinning());
        QCOMPARE(cancel->text(), QStringLiteral("Close"));
        QVERIFY(cancel->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(changes.size(), 2, 30000);
        QCOMPARE(changes.at(1).at(1).toInt(), int(PDSyncManager::Cancelled));

        button(*window, "syncDetailsButton")->click();
        QVERIFY(button(*window, "syncDetailsButton")->isHidden());
        QVERIFY2(window->detailsText().contains(QStringLiteral("Cancelling sync operation...")),
                 qPrintable(window->detailsText()));

        // Close closes, and the next run goes through.
        cancel->click();
        QTRY_VERIFY(!guard);
        m_sync->holdFetches(false);
        QCOMPARE(runToTheEnd(), int(PDSyncManager::Finished));
    }

    void endedRunsShowTheirOutcome_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("status");
        QTest::newRow("finished") << QString() << QString();
        QTest::newRow("failed") << QStringLiteral("Server said no")
                                << QStringLiteral("Failure. Error occurred");
    }

    void endedRunsShowTheirOutcome()
    {
        QFETCH(QString, failure);
        QFETCH(QString, status);
        if (!failure.isEmpty())
            m_sync->remote().injectFailure(InMemoryRemote::Operation::Fetch, failure);
        // A window that watches the whole run, and one opened after the end. The run waits at its fetch
        // until the first window watches it: on a loaded machine it could end before.
        m_sync->holdFetches(true);
        PDSyncManager &manager = m_sync->manager();
        manager.startSync();
        PDSyncStatusWindowController watching;
        const std::shared_ptr<PDSyncService> run = manager.sharedCurrentSyncService();
        watching.setSyncService(run);
        QTRY_VERIFY_WITH_TIMEOUT(m_sync->isFetchHeld(), 30000);
        m_sync->releaseFetch();
        QTRY_VERIFY_WITH_TIMEOUT(!watching.isSpinning(), 30000);
        PDSyncStatusWindowController later;
        later.setSyncService(run);

        const QString expected = status.isEmpty() ? run->currentProgressMessage() : status;
        QVERIFY(!expected.isEmpty());
        QCOMPARE(watching.statusText(), expected);
        QCOMPARE(button(watching, "syncCancelButton")->text(), QStringLiteral("Close"));
        QVERIFY(!button(watching, "syncDetailsButton")->isHidden());
        QVERIFY(!later.isSpinning());
        // Opened after the end: the run's last message (for a failure, its cause).
        QCOMPARE(later.statusText(), failure.isEmpty() ? expected : failure);
        QCOMPARE(button(later, "syncCancelButton")->text(), QStringLiteral("Close"));

        watching.onDetailsButton();
        QCOMPARE(watching.detailsText(), run->activityLog());
        if (!failure.isEmpty())
            QVERIFY(watching.detailsText().contains(failure));
    }
};

QTEST_MAIN(TestSyncStatusWindow)
#include "tst_SyncStatusWindow.moc"
