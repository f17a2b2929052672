#pragma once

#include <QKeySequence>
#include <QWidget>

#include <optional>

class PdSettings;
class QLabel;
class QLineEdit;
class QToolButton;

// The global shortcut's recorder: click the field and press a combination (Ctrl, Alt or Super with a
// key, or a function key alone); the clear button, Backspace or Delete remove it. Each change is
// stored in the settings at once, which re-registers the shortcut. Where the desktop lets no program
// take a global shortcut, it explains which command to bind in the desktop's own settings instead.
class HotKeyRecorder : public QWidget
{
    Q_OBJECT

public:
    // The explanation shown where no global shortcut can be taken.
    static QString unavailableExplanation();
    // The combination of a key and modifiers when it may serve as a global shortcut.
    static std::optional<QKeySequence> acceptedCombination(int key, Qt::KeyboardModifiers modifiers);

    explicit HotKeyRecorder(PdSettings &settings, QWidget *parent = nullptr);

    // Whether this desktop can take a global shortcut: when not, the recorder is disabled and the
    // explanation shows.
    void setShortcutAvailable(bool available);

    // What is recorded; empty when there is no shortcut.
    QKeySequence keySequence() const { return m_sequence; }
    void clear();

Q_SIGNALS:
    void keySequenceChanged(const QKeySequence &sequence);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool recordKey(int key, Qt::KeyboardModifiers modifiers);
    void showSequence(const QKeySequence &sequence);
    void store();

    PdSettings &m_settings;
    QLineEdit *m_field = nullptr;
    QToolButton *m_clearButton = nullptr;
    QLabel *m_explanation = nullptr;
    QKeySequence m_sequence;
};
