/*
 * Decides whether, and after how long, a request Dropbox turned away is sent again, using
 * Dropbox's own hint before doubling waits.
 */
#include "courier/service/DropboxRetryPolicy.h"

#include "courier/service/DropboxJson.h"

#include <QJsonObject>

namespace {

constexpr int FirstBackoffSeconds = 2;

} // namespace

DropboxRetryPolicy DropboxRetryPolicy::fromEnvironment()
{
    DropboxRetryPolicy policy;
    bool ok = false;
    const int msPerSecond = qEnvironmentVariableIntValue("PENDULO_COURIER_RETRY_MS_PER_SECOND", &ok);
    // A value that is not a number, or is negative, keeps the default of 1000; zero is accepted.
    if (ok && msPerSecond >= 0)
        policy.msPerSecond = msPerSecond;
    return policy;
}

std::optional<int> DropboxRetryPolicy::requestedWait(const HttpResult &result)
{
    bool ok = false;
    const int header = result.header("Retry-After").trimmed().toInt(&ok);
    if (ok && header >= 0)
        return header;
    const QJsonObject body = DropboxJson::objectFromBody(result.body);
    for (const QJsonValue &value :
         {body.value(QLatin1String("error")).toObject().value(QLatin1String("retry_after")),
          body.value(QLatin1String("retry_after"))}) {
        // error.retry_after is checked before the top-level retry_after; a fraction is truncated,
        // so 1.5 gives 1.
        if (value.isDouble() && value.toDouble() >= 0)
            return int(value.toDouble());
    }
    return std::nullopt;
}

std::optional<int> DropboxRetryPolicy::nextWait(const HttpResult &result, int triesDone,
                                                int waitedSeconds) const
{
    if (!isTransient(result) || triesDone >= maxTries)
        return std::nullopt;
    // triesDone counts answered tries, so without a hint the first retry waits 2 << 0 = 2 s and
    // the second 2 << 1 = 4 s; with maxTries 3 a third failure gives up.
    const int wait = requestedWait(result).value_or(FirstBackoffSeconds << (triesDone - 1));
    if (waitedSeconds + wait > budgetSeconds)
        return std::nullopt;
    return wait;
}
