#pragma once

#include "platform/GlobalShortcut.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QVariantMap>

#include <functional>
#include <memory>

// The combination through the desktop portal's GlobalShortcuts interface (KDE Plasma, newer GNOME):
// a session is created, the shortcut is bound in it with the combination as the preferred trigger, and
// the desktop, which may let the user change or confirm it, reports each press.
class PortalGlobalShortcut final : public GlobalShortcut
{
    Q_OBJECT

public:
    static inline const QString shortcutId = QStringLiteral("show-pendulo");

    // Null when the bus offers no portal with GlobalShortcuts.
    static std::unique_ptr<PortalGlobalShortcut> create(QDBusConnection bus, QObject *parent = nullptr);
    ~PortalGlobalShortcut() override;

    // The trigger in the notation of the shortcuts portal: "CTRL+ALT+t". Empty for a key it cannot name.
    static QString trigger(int key, int modifiers);

    QString backendName() const override { return QStringLiteral("GlobalShortcuts portal"); }
    bool bind(int key, int modifiers) override;
    void unbind() override;

    // The portal's session while one is open (for tests and logs).
    QString sessionHandle() const { return m_session; }

Q_SIGNALS:
    // The portal answered the binding: `bound` false when it refused or the user cancelled.
    void bindingAnswered(bool bound);

private Q_SLOTS:
    void onResponse(const QDBusMessage &message);
    void onActivated(const QDBusMessage &message);

private:
    PortalGlobalShortcut(QDBusConnection bus, QObject *parent);
    using ResponseHandler = std::function<void(uint response, const QVariantMap &results)>;
    // Calls a portal method whose answer comes later as a Response signal on the returned request.
    void request(const QString &method, QVariantList arguments, ResponseHandler handler);
    QString nextToken();
    void bindInSession();

    QDBusConnection m_bus;
    QString m_session;
    QString m_trigger;
    int m_tokens = 0;
    // Requests by their object path, and answers that came before the call returned its path.
    QHash<QString, ResponseHandler> m_pending;
    QHash<QString, QDBusMessage> m_early;
};
