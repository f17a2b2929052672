/*
 * Tests help and language features. Help ▸ Pendulo Help should open the online manual or the
 * installed local guide depending on the network state. The built guide and the About box should
 * have the expected content, and translators should be installed according to the default locale.
 * The translation cases depend on their order: the German translator installed in one case is
 * still active in the two cases that check store refusal messages on the activity edit dialog.
 */
#include "StoreFixture.h"
#include "app/Translations.h"
#include "app/UserGuide.h"
#include "app/window/AboutDialog.h"
#include "core/entities/DeletedActivity.h"
#include "core/store/Context.h"
#include "core/tracking/ActivityEditing.h"
#include "reports/EditActivityWindowController.h"
#include "reports/PdDatePicker.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

// Help ▸ Pendulo Help with and without a network, the About box, and the translations loaded for the
// user's language. The guide and the translations are built into share/pendulo beside bin/, where the
// program finds them as it does when installed.
class TestHelpAndLanguage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // With the network online, the address is the base URL plus the version. When offline or
    // unknown, it is the installed file if there is one. An offline machine with no guide
    // installed, given as an empty path, still gets the online address.
    void helpAddress_data()
    {
        QTest::addColumn<UserGuide::Network>("network");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QUrl>("expected");
        const QString guide = QStringLiteral("/usr/share/pendulo/help/usage.html");
        const QUrl online(QStringLiteral("https://penduloapp.com/manual/0.1.0"));
        const QUrl local = QUrl::fromLocalFile(guide);
        QTest::newRow("online") << UserGuide::Network::Online << guide << online;
        QTest::newRow("offline") << UserGuide::Network::Offline << guide << local;
        QTest::newRow("state unknown") << UserGuide::Network::Unknown << guide << local;
        QTest::newRow("offline, no guide installed") << UserGuide::Network::Offline << QString() << online;
    }
    void helpAddress()
    {
        QFETCH(UserGuide::Network, network);
        QFETCH(QString, installed);
        QFETCH(QUrl, expected);
        const QUrl base(QStringLiteral("https://penduloapp.com/manual/"));
        QCOMPARE(UserGuide::address(base, QStringLiteral("0.1.0"), installed, network), expected);
    }

    void installedGuideIsTheRenderedUsage()
    {
        // The guide path is empty when the file is not found where the build places it.
        const QString path = UserGuide::installedGuide();
        QVERIFY2(!path.isEmpty(), "share/pendulo/help/usage.html was not built");
        QFile guide(path);
        QVERIFY(guide.open(QIODevice::ReadOnly));
        const QByteArray html = guide.readAll();
        QVERIFY(html.contains("<title>Pendulo Help</title>"));
        QVERIFY(html.contains("Activity text"));
    }

    void aboutBoxShowsVersionLicenceAndCredits()
    {
        QApplication::setApplicationVersion(QStringLiteral("0.1.0"));
        // Opening with no parent leaves the box as a top-level widget, so the case finds it by its
        // object name among those widgets.
        AboutDialog::open(nullptr);
        QMessageBox *box = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == u"aboutPendulo")
                box = qobject_cast<QMessageBox *>(widget);
        }
        QVERIFY(box);
        QVERIFY(box->text().contains(u"Pendulo 0.1.0"));
        QVERIFY(box->text().contains(u"Licence"));
        QVERIFY(box->text().contains(u"SQLite"));
        // The box is closed so that it does not stay open into later cases.
        box->close();
    }

    // Run in this order: once installed, a translator stays for the rest of the process.
    void englishNeedsNoTranslation()
    {
        // For an American English locale, the source strings are shown as they are.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Translations::install(*qApp);
        QCOMPARE(QCoreApplication::translate("MainWindow", "&Help"), QStringLiteral("&Help"));
    }

    void germanIsLoadedForAGermanUser()
    {
        // An Austrian German locale still loads the German translation.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Austria));
        Translations::install(*qApp);
        QCOMPARE(QCoreApplication::translate("MainWindow", "&Help"), QStringLiteral("&Hilfe"));
        // The translated text keeps the %1 placeholder, so arg fills in the minutes after
        // translation.
        QCOMPARE(
            QCoreApplication::translate("IdleTimePromptWindowController", "You have been idle for %1 minutes")
                .arg(12),
            QStringLiteral("Sie waren 12 Minuten untätig"));
        QCOMPARE(QCoreApplication::translate("AboutDialog", "About Pendulo"), QStringLiteral("Über Pendulo"));
    }

    // The store's refusals are written in core, below the windows; with the German translation loaded
    // the edit sheet still shows them in German.
    void storeRefusalsReachTheEditSheetInGerman_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("shown");
        QTest::newRow("end at the start") << "end"
                                          << "Die Dauer muss mindestens eine Sekunde betragen";
        QTest::newRow("deleted meanwhile") << "deleted"
                                           << "Die Tätigkeit wurde inzwischen gelöscht";
    }
    void storeRefusalsReachTheEditSheetInGerman()
    {
        QFETCH(QString, fault);
        QFETCH(QString, shown);
        // This check fails if the German translator from the earlier case is not installed.
        QCOMPARE(QCoreApplication::translate("MainWindow", "&Help"), QStringLiteral("&Hilfe"));
        const QDateTime nine(QDate(2016, 3, 14), QTime(9, 0));
        // The store's clock stands at 17:00, and the activity runs from 9:00 to 10:00, so both lie
        // in the past.
        StoreFixture store(nine.addSecs(8 * 3600));
        Activity *activity =
            StoreFixture::saveActivity(store.context(), QStringLiteral("Offer"), nine, nine.addSecs(3600));
        const std::optional<ActivityState> original = ActivityState::of(*activity);
        ActivityEditing editing(store.context(), store.clock());
        EditActivityWindowController sheet(editing, original, {});
        if (fault == u"end") {
            // Setting the end equal to the 9:00 start gives a zero duration, which the store
            // refuses.
            sheet.endPicker()->setDateTime(nine);
        } else {
            // A second context deletes the activity and saves. The dialog, still holding the old
            // state, then finds the activity gone when it saves.
            std::unique_ptr<Context> other = store.store().newContext(false);
            DeletedActivity::deleteActivity(other->activityWithUid(original->uid), *other);
            QVERIFY(other->save());
        }
        sheet.saveActivity();
        // The dialog shows the store's refusal in its error line, translated into German.
        QCOMPARE(sheet.errorLine()->text(), shown);
    }
};

QTEST_MAIN(TestHelpAndLanguage)
#include "tst_HelpAndLanguage.moc"
