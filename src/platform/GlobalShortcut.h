#pragma once

#include <QObject>
#include <QString>

// One system-wide key combination bound for the program: a Qt key (Qt::Key_T) and keyboard modifiers
// (Qt::ControlModifier | Qt::AltModifier), as the shortcut recorder gives them.
class GlobalShortcut : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~GlobalShortcut() override = default;

    // What the binding goes through, for logs and `pendulo doctor`: "X11 key grab", "portal".
    virtual QString backendName() const = 0;

    // Binds the combination in place of the previous one. False when the desktop refused it (another
    // program holds it, or the key has no code on this keyboard).
    virtual bool bind(int key, int modifiers) = 0;
    virtual void unbind() = 0;

Q_SIGNALS:
    // The combination was pressed; delivered on the main thread.
    void activated();
};
