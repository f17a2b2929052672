/*
 * Formats the command line's one-line failure messages for stderr and writes its output to stdout
 * as UTF-8.
 */
#include "cli/CliStatus.h"

#include <cstdio>

namespace CliStatus {

int fail(const QString &verb, const QString &message, int status)
{
    QString line = verb.isEmpty() ? QStringLiteral("pendulo: ") : QStringLiteral("pendulo %1: ").arg(verb);
    // One line, whatever the message holds.
    line += QString(message).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
    line += QLatin1Char('\n');
    // stderr is flushed at once, so each message shows before the program goes on.
    std::fputs(line.toUtf8().constData(), stderr);
    std::fflush(stderr);
    return status;
}

void print(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void write(QByteArrayView utf8)
{
    // No flush here, so several writes batch up; the size is cast because fwrite takes a size_t.
    std::fwrite(utf8.data(), 1, size_t(utf8.size()), stdout);
}

} // namespace CliStatus
