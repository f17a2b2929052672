// pendulo-gallery: shows the desktop program's pieces in fixed states, for screenshots and visual checks.
//   pendulo-gallery window-idle | window-error | window-tracking | completion | tray-icons [file.png]
//   pendulo-gallery preferences-general | preferences-csv | preferences-xml | preferences-sync [font size]
// "tray-icons" with a file name writes the renderings, enlarged, into that PNG instead of showing them.
// The program's translations for the session's language are loaded (LANGUAGE=de shows German);
// PENDULO_GALLERY_DARK=1 gives the Fusion style a dark palette, as a dark desktop theme does.

#include "app/StatusTexts.h"
#include "app/Translations.h"
#include "app/tray/TrayIconRenderer.h"
#include "app/window/MainWindow.h"
#include "app/window/MessageLine.h"
#include "app/window/PDMainWindowStatusbarView.h"
#include "core/settings/PdSettings.h"
#include "prefs/PrefPaneExportViewController.h"
#include "prefs/PreferencesWindowController.h"
#include "widgets/ActivityTextView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Offers the three fixed project names that start with `prefix`, ignoring case, but spells the
// typed part as typed. For example, "ac" gives "acme", "acme Website" and "actuaries". The bool
// argument is ignored.
QStringList projectNames(const QString &prefix, bool)
{
    QStringList names;
    for (const QString &name :
         {QStringLiteral("Acme"), QStringLiteral("Acme Website"), QStringLiteral("Actuaries")}) {
        if (name.startsWith(prefix, Qt::CaseInsensitive))
            names.append(prefix + name.mid(prefix.size()));
    }
    return names;
}

// Lays the renderings out in a grid: 9 columns (one icon, then 2 types × 4 texts) by 4 rows (2
// panels × 2 sizes). Each cell is 28 pixels drawn at 4 times its size, so the sheet is 1008 × 448.
QImage trayIconSheet()
{
    // Rows: 16 and 22 pixels on a light panel, then on a dark one. Columns: "Icon", then "Timer" and
    // "Icon & Timer" with nothing running and with three running times.
    const QStringList texts{QString(), QStringLiteral("01:05"), QStringLiteral("12:59"),
                            QStringLiteral("123:04")};
    // The plain icon shows no time, so it gets a single column, with an empty text.
    QList<QPair<StatusItemType, QString>> columns{{StatusItemType::Icon, QString()}};
    for (StatusItemType type : {StatusItemType::Timer, StatusItemType::IconAndTimer}) {
        for (const QString &text : texts)
            columns.append({type, text});
    }
    const QList<QColor> panels{QColor(0xf6, 0xf5, 0xf4), QColor(0x24, 0x1f, 0x31)};
    const int scale = 4;
    const int cell = 28;
    // The sheet is not cleared, because the plates cover every cell of it.
    QImage sheet(scale * cell * int(columns.size()), scale * cell * 4, QImage::Format_ARGB32);
    QPainter painter(&sheet);
    int row = 0;
    for (const QColor &panel : panels) {
        for (int size : {16, 22}) {
            for (int column = 0; column < columns.size(); ++column) {
                QImage plate(cell, cell, QImage::Format_ARGB32);
                plate.fill(panel);
                QPainter platePainter(&plate);
                // Centres the icon on its plate: 6 pixels of margin for size 16, 3 for size 22.
                const int offset = (cell - size) / 2;
                platePainter.drawImage(
                    offset, offset,
                    TrayIconRenderer::render(columns[column].first, columns[column].second, size));
                // Finishes painting the plate before it is copied into the sheet.
                platePainter.end();
                // Drawing the 28-pixel plate into a 112-pixel rectangle enlarges it four times.
                painter.drawImage(
                    QRect(column * cell * scale, row * cell * scale, cell * scale, cell * scale), plate);
            }
            // Rows 0 and 1 are the light panel at 16 and 22 pixels, and rows 2 and 3 the dark one.
            ++row;
        }
    }
    return sheet;
}

} // namespace

// The preferences window on a page, over settings of its own; `pointSize` 0 keeps the desktop's font.
int showPreferences(const QString &page, int pointSize)
{
    // A missing or unparsable size arrives as 0 and leaves the desktop font. The font is set
    // before the window exists, so its widgets start with it.
    if (pointSize > 0) {
        QFont font = QApplication::font();
        font.setPointSize(pointSize);
        QApplication::setFont(font);
    }
    // The settings live in a temporary folder, so the gallery never reads or writes the program's
    // own settings; the folder goes away when this function returns.
    QTemporaryDir folder;
    QSettings store(folder.filePath(QStringLiteral("Pendulo.conf")), QSettings::IniFormat);
    PdSettings settings(&store);
    // Fixed appearance, status bar and idle settings make every run show the same state.
    settings.setAppAppearance(PdSettings::AppearanceDockAndStatusbar);
    settings.setAppStatusbarType(PdSettings::StatusbarIconAndTimer);
    settings.setIdleTimeoutDetection(true);
    PreferencesServices services;
    // The pane acts as if the system offers notifications.
    services.notificationsAvailable = [] { return true; };
    auto *window = new PreferencesWindowController(settings, services);
    // Without this, closing the window would delete it, and the `delete` after `exec()` would free
    // it a second time.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->move(0, 0);
    // "general" and any unknown page name open the general pane.
    int index = PreferencesWindowController::GeneralPane;
    if (page == QLatin1String("csv") || page == QLatin1String("xml"))
        index = PreferencesWindowController::ExportPane;
    else if (page == QLatin1String("sync"))
        index = PreferencesWindowController::SyncPane;
    // "xml" switches the export pane to its second tab; "csv" keeps the tab the pane opens with.
    if (page == QLatin1String("xml"))
        window->exportPane()->tabs()->setCurrentIndex(1);
    window->showPreferencesWithTabIdx(index);
    const int status = QApplication::exec();
    delete window;
    return status;
}

// The colours a dark desktop theme passes to Qt programs.
void useDarkPalette()
{
    // Fusion draws with the application palette, so the colours below take effect.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
    dark.setColor(QPalette::AlternateBase, QColor(0x2c, 0x2c, 0x2c));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::ToolTipBase, QColor(0x24, 0x24, 0x24));
    dark.setColor(QPalette::ToolTipText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0x9a));
    dark.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::Link, QColor(0x78, 0xae, 0xed));
    // Disabled texts in all three roles get one grey, so they stand out from enabled ones.
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    QApplication::setPalette(dark);
}

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // Translations are installed before any widget exists, so every text the widgets create is
    // translated.
    Translations::install(application);
    if (qEnvironmentVariableIntValue("PENDULO_GALLERY_DARK"))
        useDarkPalette();
    const QStringList arguments = QApplication::arguments();
    // Without an argument, and for any scene name not tested below, the gallery shows the idle
    // window.
    const QString scene = arguments.value(1, QStringLiteral("window-idle"));

    if (scene == QLatin1String("tray-icons")) {
        const QImage sheet = trayIconSheet();
        // With a file name, the sheet is saved and the program exits with 0 on success or 1 on
        // failure, without showing a window.
        if (arguments.size() > 2)
            return sheet.save(arguments.at(2)) ? 0 : 1;
        auto *label = new QLabel;
        label->setPixmap(QPixmap::fromImage(sheet));
        label->move(0, 0);
        label->show();
        return QApplication::exec();
    }

    if (scene.startsWith(QLatin1String("preferences-")))
        return showPreferences(scene.mid(int(qstrlen("preferences-"))), arguments.value(2).toInt());

    MainWindow window;
    window.move(40, 40);
    // Completion in the "completion" scene draws on these names.
    window.textView()->setProjectNameProvider(projectNames);
    window.textView()->setActivityText(QStringLiteral("Write offer @Acme #sales"));
    window.statusbarView()->setStatusString(StatusTexts::notTrackingStatus());
    window.setRecentActivitiesProvider([] {
        return RecentActivityList{{QStringLiteral("Write offer @Acme #sales"), false},
                                  {QStringLiteral("Call with the accounting team about the yearly report "
                                                  "@Actuaries #calls"),
                                   false}};
    });

    // "window-error" shows the error over the tracking state set just below.
    if (scene == QLatin1String("window-error")) {
        window.errorLabel()->showError(
            QCoreApplication::translate("TrackingCommands", "Stop previous activity before tracking new!"));
    }
    if (scene == QLatin1String("window-error") || scene == QLatin1String("window-tracking")) {
        window.setTrackingState(true, false);
        // 3600 + 300 + 9 = 3909 seconds, which is 1 hour, 5 minutes and 9 seconds of tracked time.
        window.statusbarView()->setStatusString(StatusTexts::trackingStatus(3600 + 5 * 60 + 9));
        window.statusbarView()->setEditStartTimeButtonVisible(true);
        window.statusbarView()->setSyncStatus(PDMainWindowStatusbarView::SyncFinished, 1);
    }
    if (scene == QLatin1String("window-tracking"))
        window.errorLabel()->showInfo(QCoreApplication::translate(
            "TrackingCommands", "Tip: press \"Update activity\" to update current activity!"));
    window.show();
    window.activateWindow();

    if (scene == QLatin1String("completion")) {
        window.textView()->setActivityText(QStringLiteral("Call about the offer "));
        // The 300 ms delay lets the window show and take focus first. Typing "@Ac" as real key
        // events then opens the completer with all three names.
        QTimer::singleShot(300, &window, [&window] {
            window.textView()->setFocus();
            QTest::keyClicks(window.textView(), QStringLiteral("@Ac"));
        });
    }
    // "previous" opens the list of earlier activities once the window is up.
    if (scene == QLatin1String("previous")) {
        QTimer::singleShot(300, &window, [&window] { window.showEarlierActivities(); });
    }
    return QApplication::exec();
}
