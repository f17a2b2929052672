/*
 * A widget that records one key combination as the global shortcut and writes it to PdSettings as
 * soon as it changes. Key presses on its read-only field are caught by eventFilter and passed to
 * recordKey. recordKey lets Tab move focus, clears on a bare Backspace or Delete, and otherwise
 * asks acceptedCombination whether the combination may serve. showSequence updates the field, the
 * clear button and keySequenceChanged; store then writes the first combination, or no shortcut, to
 * the settings.
 */
#include "app/window/HotKeyRecorder.h"

#include "core/settings/PdSettings.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

bool isModifierKey(int key)
{
    // A lone modifier or an unknown key makes no shortcut, so these presses are ignored until the
    // real key arrives.
    return key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_Super_L || key == Qt::Key_Super_R ||
           key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_unknown;
}

// Only these four modifiers are kept; keypad and other modifier flags are dropped from what is
// recorded and stored.
constexpr Qt::KeyboardModifiers RecordedModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;

} // namespace

QString HotKeyRecorder::unavailableExplanation()
{
    return tr("This desktop does not let programs take a global shortcut. Bind one yourself to the command "
              "\"pendulo show main\" (or \"pendulo toggle\" to start and stop tracking): GNOME keeps custom "
              "shortcuts in Settings > Keyboard > View and Customize Shortcuts > Custom Shortcuts, and KDE "
              "Plasma in System Settings > Keyboard > Shortcuts > Add New > Command or Script.");
}

std::optional<QKeySequence> HotKeyRecorder::acceptedCombination(int key, Qt::KeyboardModifiers modifiers)
{
    if (isModifierKey(key))
        return std::nullopt;
    modifiers &= RecordedModifiers;
    // For example, F5 alone is accepted, Shift+A is refused and Ctrl+Shift+A is accepted.
    const bool functionKey = key >= Qt::Key_F1 && key <= Qt::Key_F35;
    // Shift alone would take a character from every text field of the desktop.
    if (!functionKey && !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return std::nullopt;
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(key)));
}

HotKeyRecorder::HotKeyRecorder(PdSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
{
    m_field = new QLineEdit(this);
    m_field->setReadOnly(true);
    m_field->setPlaceholderText(tr("Click and press a shortcut"));
    m_field->setAccessibleName(tr("Global shortcut"));
    m_field->setAccessibleDescription(
        tr("Press a combination to record it; Backspace or Delete removes it."));
    // The filter sees key presses before the line edit does, so they can be consumed.
    m_field->installEventFilter(this);

    m_clearButton = new QToolButton(this);
    m_clearButton->setText(tr("Clear"));
    m_clearButton->setIcon(QIcon::fromTheme(QStringLiteral("edit-clear")));
    m_clearButton->setAccessibleName(tr("Clear global shortcut"));
    connect(m_clearButton, &QToolButton::clicked, this, &HotKeyRecorder::clear);

    m_explanation = new QLabel(unavailableExplanation(), this);
    m_explanation->setWordWrap(true);
    m_explanation->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_explanation->hide();

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_field, 1);
    row->addWidget(m_clearButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(row);
    layout->addWidget(m_explanation);
    // Focus given to the recorder goes to the field, where the key presses are caught.
    setFocusProxy(m_field);

    if (const std::optional<PdSettings::GlobalHotKey> hotKey = m_settings.globalHotKey()) {
        // The stored modifier flags are masked the same way as a fresh recording.
        showSequence(QKeySequence(
            QKeyCombination(Qt::KeyboardModifiers(int(hotKey->modifierFlags)) & RecordedModifiers,
                            Qt::Key(hotKey->keyCode))));
    } else {
        showSequence({});
    }
}

void HotKeyRecorder::setShortcutAvailable(bool available)
{
    m_field->setEnabled(available);
    // The clear button stays off when there is nothing to clear.
    m_clearButton->setEnabled(available && !m_sequence.isEmpty());
    m_explanation->setVisible(!available);
}

void HotKeyRecorder::clear()
{
    showSequence({});
    // Stores even when the shortcut was already empty, writing no shortcut again.
    store();
}

bool HotKeyRecorder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto *press = static_cast<QKeyEvent *>(event);
        return recordKey(press->key(), press->modifiers());
    }
    return QWidget::eventFilter(watched, event);
}

// True when the key was taken; Tab and Shift+Tab keep moving the focus.
bool HotKeyRecorder::recordKey(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers pressed = modifiers & RecordedModifiers;
    // Tab and Shift+Tab pass through to move focus; Ctrl+Tab is recorded like any other
    // combination.
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && (pressed & ~Qt::ShiftModifier) == 0)
        return false;
    // Only a bare Backspace or Delete clears; Ctrl+Backspace goes on to be checked as a
    // combination.
    if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && pressed == 0) {
        clear();
        return true;
    }
    if (const std::optional<QKeySequence> sequence = acceptedCombination(key, modifiers)) {
        // Pressing the stored combination again neither emits the signal nor rewrites the
        // settings.
        if (*sequence != m_sequence) {
            showSequence(*sequence);
            store();
        }
    }
    // Every other key is consumed, refused ones included, so nothing reaches the field.
    return true;
}

void HotKeyRecorder::showSequence(const QKeySequence &sequence)
{
    // Compared before assigning, so the signal fires only for an actual change.
    const bool changedSequence = sequence != m_sequence;
    m_sequence = sequence;
    m_field->setText(sequence.toString(QKeySequence::NativeText));
    m_clearButton->setEnabled(m_field->isEnabled() && !sequence.isEmpty());
    if (changedSequence)
        Q_EMIT keySequenceChanged(sequence);
}

void HotKeyRecorder::store()
{
    if (m_sequence.isEmpty()) {
        m_settings.setGlobalHotKey(std::nullopt);
        return;
    }
    // Only the first combination is stored, as its key code and modifier flags; recordings made
    // here hold one.
    const QKeyCombination combination = m_sequence[0];
    m_settings.setGlobalHotKey(
        PdSettings::GlobalHotKey{qint64(combination.key()), qint64(combination.keyboardModifiers().toInt())});
}
