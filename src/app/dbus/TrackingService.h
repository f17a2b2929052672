#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>

class Clock;
class Pendulo_AppDelegate;

// Tracking for scripts, status bars and key bindings: the session bus's com.penduloapp.Pendulo,
// interface com.penduloapp.Pendulo.Tracking (data/dbus), served through its generated adaptor. Every
// command ends in the activity manager as the main window's do; a refusal answers a D-Bus error with
// the message the window would show.
class TrackingService : public QObject, protected QDBusContext
{
    Q_OBJECT

public:
    static inline const QString serviceName = QStringLiteral("com.penduloapp.Pendulo");
    static inline const QString objectPath = QStringLiteral("/com/penduloapp/Pendulo");
    static inline const QString refusedError = QStringLiteral("com.penduloapp.Pendulo.Error.Refused");

    static QString idlePromptMessage();                // "Answer the idle prompt first."
    static QString noRecentActivityMessage(int index); // "No recent activity number 3."

    TrackingService(Pendulo_AppDelegate &delegate, Clock &clock, QObject *parent = nullptr);

    // Exports the object and takes the name. False (with the reason logged) when either fails.
    bool registerOn(QDBusConnection bus);

    // Each answers a null string when done, else the reason it was refused.
    QString start(const QString &text);
    QString update(const QString &text);
    QString stop();
    QString toggle();
    QString resume(int index);

    struct State
    {
        bool tracking = false;
        QString text;
        QString start; // ISO 8601 with the offset from UTC
        qint64 elapsed = 0;
    };
    State state() const;

public Q_SLOTS:
    // The bus's methods (names as on the bus).
    void Start(const QString &text);
    void Update(const QString &text);
    void Stop();
    void Toggle();
    void Resume(int index);
    bool Status(QString &text, QString &start, qlonglong &elapsed);
    void ShowMainWindow();
    void ShowReport();
    void ShowPreferences();

Q_SIGNALS:
    void TrackingChanged(bool tracking, const QString &text, const QString &start, qlonglong elapsed);

private:
    void answer(const QString &refusal);
    void announce();
    void connectActivityManager();

    Pendulo_AppDelegate &m_delegate;
    Clock &m_clock;
};
