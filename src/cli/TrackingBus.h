#pragma once

#include <QString>
#include <QVariantList>

#include <optional>

// The command line's side of the running program's tracking interface on the session bus. The bus
// starts the program (hidden) when it is not running.
class TrackingBus
{
public:
    // The call's answer, or why it failed as one line.
    struct Reply
    {
        QVariantList values;
        QString error; // empty on success
        bool failed() const { return !error.isEmpty(); }
    };

    // Calls the method with the arguments and waits for the answer.
    static Reply call(const QString &method, const QVariantList &arguments = {});

    // The program's state as Status answers it.
    struct Status
    {
        bool tracking = false;
        QString text;
        QString start;
        qint64 elapsed = 0;
    };
    static std::optional<Status> status(QString *error);

    // Ends the program at once with `status` once the answer is printed. Qt's bus thread may still be
    // handling the closed connection while the program's types are torn down at a normal exit, which
    // now and then printed warnings after the command's own output.
    [[noreturn]] static void exitNow(int status);
};
