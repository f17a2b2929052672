/*
 * Binds one global shortcut through the desktop portal in two asynchronous steps: CreateSession,
 * then BindShortcuts in the session the portal returned. Each portal call returns a request object
 * path, and its outcome comes later as a Response signal on that path. request() pairs each path
 * with a handler in m_pending, and onResponse parks answers that come before the path is known in
 * m_early, so the answer is handled whichever arrives first. bindingAnswered reports the end of
 * the chain, and onActivated turns matching presses into activated.
 */
#include "platform/linux/PortalGlobalShortcut.h"
#include "platform/Logging.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QLoggingCategory>

namespace {

const QString Portal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString ShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString SessionInterface = QStringLiteral("org.freedesktop.portal.Session");

struct PortalShortcut
{
    QString id;
    QVariantMap properties;
};

// Writes the shortcut as a D-Bus structure of its id and property map, the element type of the
// list sent to BindShortcuts.
QDBusArgument &operator<<(QDBusArgument &argument, const PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

// Reads the same structure back, field for field in the order they were written.
const QDBusArgument &operator>>(const QDBusArgument &argument, PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

// Pairs a Qt key code with the key name used in the portal's trigger notation.
struct NamedKey
{
    int key;
    const char *name;
};

// Keys with a fixed name; keyName consults it only after letters and function keys.
constexpr NamedKey NamedKeys[] = {
    {Qt::Key_Escape, "Escape"},
    {Qt::Key_Tab, "Tab"},
    {Qt::Key_Backspace, "BackSpace"},
    {Qt::Key_Return, "Return"},
    {Qt::Key_Enter, "KP_Enter"},
    {Qt::Key_Insert, "Insert"},
    {Qt::Key_Delete, "Delete"},
    {Qt::Key_Pause, "Pause"},
    {Qt::Key_Print, "Print"},
    {Qt::Key_Home, "Home"},
    {Qt::Key_End, "End"},
    {Qt::Key_Left, "Left"},
    {Qt::Key_Up, "Up"},
    {Qt::Key_Right, "Right"},
    {Qt::Key_Down, "Down"},
    {Qt::Key_PageUp, "Page_Up"},
    {Qt::Key_PageDown, "Page_Down"},
    {Qt::Key_Space, "space"},
};

// Letters become lower case: Qt::Key_A equals 'A', so Qt::Key_T gives 'T' - 'A' + 'a' = "t".
// Function keys are numbered from F1: Qt::Key_F12 gives "F12". Qt's digit codes equal their
// characters, so Qt::Key_7 gives "7". Any other key gives an empty name.
QString keyName(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(key - Qt::Key_A + 'a'));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    for (const NamedKey &named : NamedKeys) {
        if (named.key == key)
            return QString::fromLatin1(named.name);
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return QString(QChar(key));
    return {};
}

// The portal may send a handle as an object path or as a plain string; either way its text is
// returned.
QString pathOf(const QVariant &value)
{
    if (value.canConvert<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace

// Lets PortalShortcut travel in a QVariant, which the D-Bus type registration and the
// BindShortcuts argument list both need.
Q_DECLARE_METATYPE(PortalShortcut)

std::unique_ptr<PortalGlobalShortcut> PortalGlobalShortcut::create(QDBusConnection bus, QObject *parent)
{
    // Without a connection there is nothing to probe.
    if (!bus.isConnected())
        return nullptr;
    // Reads the interface's version property: an error reply means the bus has no portal, or a
    // portal without GlobalShortcuts.
    QDBusMessage get = QDBusMessage::createMethodCall(
        Portal, PortalPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get.setArguments({ShortcutsInterface, QStringLiteral("version")});
    // Blocks for up to 5000 ms while the object is being created.
    const QDBusMessage reply = bus.call(get, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qCInfo(lcShortcut, "No GlobalShortcuts portal: %s", qUtf8Printable(reply.errorMessage()));
        return nullptr;
    }
    // The constructor is private, so every object has passed this probe.
    return std::unique_ptr<PortalGlobalShortcut>(new PortalGlobalShortcut(bus, parent));
}

PortalGlobalShortcut::PortalGlobalShortcut(QDBusConnection bus, QObject *parent)
    : GlobalShortcut(parent)
    , m_bus(std::move(bus))
{
    // Registers the structure and its list, so the shortcut list can be marshalled as an array of
    // structures.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    // Every request's answer, whatever its path: the path may only be known once the call returns.
    m_bus.connect(Portal, QString(), RequestInterface, QStringLiteral("Response"), this,
                  SLOT(onResponse(QDBusMessage)));
    // Presses come from the portal path for every session; onActivated keeps only those of this
    // session and shortcut.
    m_bus.connect(Portal, PortalPath, ShortcutsInterface, QStringLiteral("Activated"), this,
                  SLOT(onActivated(QDBusMessage)));
}

PortalGlobalShortcut::~PortalGlobalShortcut()
{
    // Closes any open session, so the desktop stops reporting presses for it.
    unbind();
}

// Modifiers always come in the order CTRL, ALT, SHIFT, LOGO, then the key name: Key_T with Control
// and Alt gives "CTRL+ALT+t". A key without a name gives an empty trigger, whatever the modifiers.
QString PortalGlobalShortcut::trigger(int key, int modifiers)
{
    const QString name = keyName(key);
    if (name.isEmpty())
        return {};
    QStringList parts;
    if (modifiers & Qt::ControlModifier)
        parts << QStringLiteral("CTRL");
    if (modifiers & Qt::AltModifier)
        parts << QStringLiteral("ALT");
    if (modifiers & Qt::ShiftModifier)
        parts << QStringLiteral("SHIFT");
    if (modifiers & Qt::MetaModifier)
        parts << QStringLiteral("LOGO");
    parts << name;
    return parts.join(u'+');
}

// The counter is raised before use, so the first token ends in 1, and no two tokens of one object
// repeat.
QString PortalGlobalShortcut::nextToken()
{
    return QStringLiteral("pendulo%1").arg(++m_tokens);
}

// Returns true once the first request is sent; whether the shortcut was really bound comes later
// through bindingAnswered. Any earlier session is closed first.
bool PortalGlobalShortcut::bind(int key, int modifiers)
{
    unbind();
    m_trigger = trigger(key, modifiers);
    if (m_trigger.isEmpty()) {
        qCWarning(lcShortcut, "The portal has no name for the shortcut's key %d", key);
        return false;
    }
    const QVariantMap options{{QStringLiteral("handle_token"), nextToken()},
                              {QStringLiteral("session_handle_token"), nextToken()}};
    // The handler runs when the CreateSession request answers, possibly after the user was asked.
    request(QStringLiteral("CreateSession"), {options}, [this](uint response, const QVariantMap &results) {
        // Any nonzero response ends the chain without a session.
        if (response != 0) {
            qCWarning(lcShortcut, "The portal did not open a shortcut session (%u)", response);
            Q_EMIT bindingAnswered(false);
            return;
        }
        // The session handle from the results is needed both for BindShortcuts and for matching
        // Activated presses.
        m_session = pathOf(results.value(QStringLiteral("session_handle")));
        bindInSession();
    });
    return true;
}

void PortalGlobalShortcut::bindInSession()
{
    // The combination is only a preferred trigger; the desktop may settle on another one.
    const PortalShortcut shortcut{shortcutId,
                                  {{QStringLiteral("description"), tr("Show Pendulo")},
                                   {QStringLiteral("preferred_trigger"), m_trigger}}};
    const QVariantMap options{{QStringLiteral("handle_token"), nextToken()}};
    // Arguments are the session, the one-shortcut list, an empty parent window and the options
    // with a fresh handle token.
    request(QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(m_session)),
             QVariant::fromValue(QList<PortalShortcut>{shortcut}), QString(), options},
            [this](uint response, const QVariantMap &) {
                if (response != 0)
                    qCWarning(lcShortcut, "The portal did not bind the shortcut (%u)", response);
                // Only response 0 counts as bound.
                Q_EMIT bindingAnswered(response == 0);
            });
}

void PortalGlobalShortcut::unbind()
{
    // Without a session there is nothing to close, so a repeated unbind does nothing.
    if (m_session.isEmpty())
        return;
    // Sent without waiting for a reply, so unbinding, also from the destructor, never blocks.
    m_bus.call(QDBusMessage::createMethodCall(Portal, m_session, SessionInterface, QStringLiteral("Close")),
               QDBus::NoBlock);
    // Cleared so that later presses for the closed session no longer match in onActivated.
    m_session.clear();
}

void PortalGlobalShortcut::request(const QString &method, QVariantList arguments, ResponseHandler handler)
{
    QDBusMessage call = QDBusMessage::createMethodCall(Portal, PortalPath, ShortcutsInterface, method);
    call.setArguments(arguments);
    // The watcher is owned by this object and deleted once its call has finished.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, method, handler = std::move(handler)](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                // A successful call returns the object path of the request whose Response will
                // carry the outcome.
                const QDBusPendingReply<QDBusObjectPath> reply = *finished;
                if (reply.isError()) {
                    qCWarning(lcShortcut, "The portal refused %s: %s", qUtf8Printable(method),
                              qUtf8Printable(reply.error().message()));
                    // A refused call ends the chain for either method, with the same signal as a
                    // negative answer.
                    Q_EMIT bindingAnswered(false);
                    return;
                }
                const QString path = reply.value().path();
                // The answer may already have come while the call was in flight; it is then
                // handled at once.
                if (const auto early = m_early.constFind(path); early != m_early.cend()) {
                    const QDBusMessage answer = *early;
                    // Removed before the handler runs, so the parked answer is used once.
                    m_early.remove(path);
                    handler(answer.arguments().value(0).toUInt(),
                            qdbus_cast<QVariantMap>(answer.arguments().value(1)));
                    return;
                }
                // Otherwise the handler waits here until onResponse finds it by path.
                m_pending.insert(path, handler);
            });
}

// Response signals are subscribed for every request path, so an answer whose path has no handler
// yet is kept in m_early until request() learns that path.
void PortalGlobalShortcut::onResponse(const QDBusMessage &message)
{
    const QString path = message.path();
    const auto pending = m_pending.constFind(path);
    if (pending == m_pending.cend()) {
        m_early.insert(path, message);
        return;
    }
    // Copied and removed before being called: the handler may start the next request, which
    // inserts into the same hash.
    const ResponseHandler handler = *pending;
    m_pending.remove(path);
    handler(message.arguments().value(0).toUInt(), qdbus_cast<QVariantMap>(message.arguments().value(1)));
}

void PortalGlobalShortcut::onActivated(const QDBusMessage &message)
{
    // The first argument is the session handle and the second the shortcut id.
    const QList<QVariant> arguments = message.arguments();
    // The emptiness check keeps an empty handle from matching once no session is open.
    if (pathOf(arguments.value(0)) == m_session && !m_session.isEmpty() &&
        arguments.value(1).toString() == shortcutId)
        Q_EMIT activated();
}
