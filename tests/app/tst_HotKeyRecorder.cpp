/*
 * Tests the widget that records the global shortcut. It checks which key combinations it accepts,
 * which it ignores, and that every accepted or cleared combination goes straight into the settings
 * and their INI file. It also checks that the widget's line edit, clear button and explanation
 * label react to the stored value and to whether a shortcut can be bound. Each case builds a fresh
 * Fixture over a configuration file that init deletes beforehand.
 */
#include "TestHome.h"
#include "app/window/HotKeyRecorder.h"
#include "core/settings/PdSettings.h"
#include "platform/fakes/FakeLoginItem.h"

#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

// Members are constructed in declaration order. The login item and the QSettings therefore exist
// before PdSettings is given the login item's address and the QSettings pointer.
struct Fixture
{
    // The settings are written as an INI file under the test's configuration home.
    Fixture()
        : qsettings(TestHome::configHome() + QStringLiteral("/Pendulo/Pendulo.conf"), QSettings::IniFormat)
        , settings(&qsettings, PdSettings::Platform{&loginItem, {}})
    {}

    FakeLoginItem loginItem;
    QSettings qsettings;
    PdSettings settings;
};

// The recorder's first QLineEdit child is the field that receives the key presses.
QLineEdit *field(HotKeyRecorder &recorder)
{
    return recorder.findChild<QLineEdit *>();
}

// The recorder's first QToolButton child is the button that clears the combination.
QToolButton *clearButton(HotKeyRecorder &recorder)
{
    return recorder.findChild<QToolButton *>();
}

using HotKey = std::optional<PdSettings::GlobalHotKey>;

} // namespace

// The global shortcut's recorder: what it takes, what it ignores, and that every change is stored.
class TestHotKeyRecorder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Deleting the file before each case means every case starts with no stored combination.
    void init() { QFile::remove(TestHome::configHome() + QStringLiteral("/Pendulo/Pendulo.conf")); }

    // A combination is accepted when it has Ctrl, Alt or Super, or when its key is F9 alone. A
    // letter alone, Shift with a letter, or a modifier key alone is refused. The keypad flag is
    // accepted but left out of what is stored.
    void recordsACombinationIntoTheSettings_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("taken");

        const int ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
        QTest::newRow("ctrl+alt+t") << int(Qt::Key_T) << ctrlAlt << true;
        QTest::newRow("super+space") << int(Qt::Key_Space) << int(Qt::MetaModifier) << true;
        QTest::newRow("ctrl+shift+p")
            << int(Qt::Key_P) << int(Qt::ControlModifier | Qt::ShiftModifier) << true;
        QTest::newRow("F9 alone") << int(Qt::Key_F9) << 0 << true;
        QTest::newRow("keypad flag dropped") << int(Qt::Key_T) << int(ctrlAlt | Qt::KeypadModifier) << true;
        QTest::newRow("a letter alone") << int(Qt::Key_T) << 0 << false;
        QTest::newRow("shift and a letter") << int(Qt::Key_T) << int(Qt::ShiftModifier) << false;
        QTest::newRow("a modifier alone") << int(Qt::Key_Control) << int(Qt::ControlModifier) << false;
    }

    void recordsACombinationIntoTheSettings()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, taken);
        Fixture fixture;
        HotKeyRecorder recorder(fixture.settings);
        QSignalSpy registered(&fixture.settings, &PdSettings::globalHotKeyChanged);

        // One key click stands in for the user typing the combination into the field.
        QTest::keyClick(field(recorder), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        const HotKey expected =
            taken ? HotKey(PdSettings::GlobalHotKey{key, modifiers & ~Qt::KeypadModifier}) : std::nullopt;
        QCOMPARE(fixture.settings.globalHotKey(), expected);
        // The change signal fires exactly once for an accepted combination and never for a refused
        // one.
        QCOMPARE(registered.size(), taken ? 1 : 0);
        QCOMPARE(field(recorder)->text().isEmpty(), !taken);
        QCOMPARE(clearButton(recorder)->isEnabled(), taken);
        // Kept in the file for the next start.
        PdSettings reread(&fixture.qsettings, PdSettings::Platform{&fixture.loginItem, {}});
        QCOMPARE(reread.globalHotKey(), expected);
    }

    void showsTheStoredCombination()
    {
        Fixture fixture;
        fixture.settings.setGlobalHotKey(
            PdSettings::GlobalHotKey{Qt::Key_T, Qt::ControlModifier | Qt::AltModifier});
        HotKeyRecorder recorder(fixture.settings);
        // The stored key and modifiers come back as the matching key sequence and are shown in the
        // platform's native text.
        QCOMPARE(recorder.keySequence(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T));
        QCOMPARE(field(recorder)->text(),
                 QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T).toString(QKeySequence::NativeText));
    }

    void clearingRemovesTheShortcut_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("clear button") << "button";
        QTest::newRow("Backspace") << "backspace";
        QTest::newRow("Delete") << "delete";
    }

    // The clear button, Backspace and Delete each clear the stored combination in the same way.
    void clearingRemovesTheShortcut()
    {
        QFETCH(QString, how);
        Fixture fixture;
        fixture.settings.setGlobalHotKey(
            PdSettings::GlobalHotKey{Qt::Key_T, Qt::ControlModifier | Qt::AltModifier});
        HotKeyRecorder recorder(fixture.settings);

        if (how == u"button")
            QTest::mouseClick(clearButton(recorder), Qt::LeftButton);
        else
            QTest::keyClick(field(recorder), how == u"backspace" ? Qt::Key_Backspace : Qt::Key_Delete);

        QCOMPARE(fixture.settings.globalHotKey(), HotKey());
        // Clearing removes both stored keys from the file instead of leaving empty values behind.
        QVERIFY(!fixture.qsettings.contains(QStringLiteral("globalHotKeyCode")));
        QVERIFY(!fixture.qsettings.contains(QStringLiteral("globalHotKeyFlags")));
        QVERIFY(field(recorder)->text().isEmpty());
        QVERIFY(!clearButton(recorder)->isEnabled());
    }

    // Tab is not recorded as a combination: nothing is stored, and focus leaves the field.
    void tabStillMovesTheFocus()
    {
        Fixture fixture;
        QWidget window;
        // The window owns the recorder and the next field and deletes them along with itself.
        auto *recorder = new HotKeyRecorder(fixture.settings, &window);
        auto *next = new QLineEdit(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        field(*recorder)->setFocus();
        QTest::keyClick(field(*recorder), Qt::Key_Tab);
        QCOMPARE(fixture.settings.globalHotKey(), HotKey());
        // Focus may land on the clear button or on the next field, depending on the tab order.
        QTRY_VERIFY(next->hasFocus() || clearButton(*recorder)->hasFocus());
    }

    void whereNoShortcutCanBeTakenItExplainsWhatToBind()
    {
        Fixture fixture;
        HotKeyRecorder recorder(fixture.settings);
        QLabel *explanation = recorder.findChild<QLabel *>();
        QVERIFY(explanation->isHidden());

        // When no shortcut can be bound, the field is disabled and the explanation appears, and
        // turning availability back on reverses both.
        recorder.setShortcutAvailable(false);
        QVERIFY(!explanation->isHidden());
        QVERIFY(!field(recorder)->isEnabled());
        const QString text = explanation->text();
        QVERIFY(text.contains(QStringLiteral("pendulo show main")));
        QVERIFY(text.contains(QStringLiteral("GNOME")) && text.contains(QStringLiteral("KDE")));

        recorder.setShortcutAvailable(true);
        QVERIFY(explanation->isHidden());
        QVERIFY(field(recorder)->isEnabled());
    }

    void everyControlHasAnAccessibleName()
    {
        Fixture fixture;
        HotKeyRecorder recorder(fixture.settings);
        QVERIFY(!field(recorder)->accessibleName().isEmpty());
        QVERIFY(!clearButton(recorder)->accessibleName().isEmpty());
    }
};

QTEST_MAIN(TestHotKeyRecorder)
#include "tst_HotKeyRecorder.moc"
