#pragma once

#include "platform/GlobalShortcut.h"

#include <QList>

#include <memory>
#include <optional>

class QSocketNotifier;
class X11Connection;

// The combination as a passive key grab on the root window of an X11 session, on a connection of its
// own. The grab covers Caps Lock and Num Lock being on or off.
class X11GlobalShortcut final : public GlobalShortcut
{
    Q_OBJECT

public:
    // Null unless this is an X11 session.
    static std::unique_ptr<X11GlobalShortcut> create(QObject *parent = nullptr);
    ~X11GlobalShortcut() override;

    // The X11 key symbol of a Qt key (Qt::Key_T -> XK_t), if there is one.
    static std::optional<quint32> keySymbol(int key);
    // The X11 modifier mask of Qt keyboard modifiers.
    static quint16 modifierMask(int modifiers);

    QString backendName() const override { return QStringLiteral("X11 key grab"); }
    bool bind(int key, int modifiers) override;
    void unbind() override;

private:
    X11GlobalShortcut(std::unique_ptr<X11Connection> connection, QObject *parent);
    std::optional<quint8> keyCode(quint32 symbol) const;
    void readEvents();

    std::unique_ptr<X11Connection> m_connection;
    QSocketNotifier *m_notifier = nullptr;
    struct Grab
    {
        quint8 keyCode = 0;
        quint16 modifiers = 0;
    };
    std::optional<Grab> m_grab;
};
