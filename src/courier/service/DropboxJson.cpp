/*
 * Builds the JSON text sent to Dropbox and turns failed results into messages for the user.
 * errorMessage and conflictMessage read the response body through objectFromBody, which yields an
 * empty object for anything that is not a JSON object, so a missing or broken body only drops the
 * extra details. The wait in rateLimitMessage comes from the retry policy's reading of Retry-After
 * and retry_after.
 */
#include "courier/service/DropboxJson.h"

#include "courier/service/DropboxRetryPolicy.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace DropboxJson {

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray headerSafe(const QJsonObject &object)
{
    // Outside strings compact JSON is pure ASCII, so every character to escape sits inside a string,
    // where \uXXXX means the same character.
    const QString text = QString::fromUtf8(compact(object));
    QByteArray safe;
    safe.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() < 0x7F)
            safe.append(char(c.unicode()));
        else
            safe.append(QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toLatin1());
    }
    return safe;
}

QJsonObject objectFromBody(const QByteArray &body, bool *isObject)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    const bool ok = parseError.error == QJsonParseError::NoError && document.isObject();
    if (isObject)
        *isObject = ok;
    return ok ? document.object() : QJsonObject();
}

QString rateLimitMessage(const HttpResult &result)
{
    const std::optional<int> wait = DropboxRetryPolicy::requestedWait(result);
    if (wait && *wait > 0)
        return QStringLiteral("Dropbox asked to wait %1 seconds before more requests (too many requests). "
                              "Please sync again later.")
            .arg(*wait);
    return QStringLiteral("Dropbox asked to wait before more requests (too many requests). Please sync again "
                          "later.");
}

QString errorMessage(const HttpResult &result)
{
    // A message set by the code itself, as for a refused refresh token, wins over the status and
    // the body.
    if (!result.clientMessage.isEmpty())
        return result.clientMessage;
    QString message;
    // A 429 returns before the body is read, so neither summary nor details are appended.
    if (result.status == 429)
        return rateLimitMessage(result);
    if (result.status == 401)
        message = QStringLiteral("Dropbox access revoked or access token expired (401)");
    else if (result.status == 503)
        message = QStringLiteral("Access rate limited, too many requests (503)");
    else
        message = QStringLiteral("(%1): %2").arg(result.status).arg(result.errorDescription);
    if (result.body.isEmpty())
        return message;
    const QJsonValue summary = objectFromBody(result.body).value(QLatin1String("error_summary"));
    if (summary.isString())
        message = QStringLiteral("%1\nError summary: %2").arg(message, summary.toString());
    // Example: a 409 whose body is {"error_summary": "path/conflict/"} gives "(409):
    // <description>", then the summary line, then the whole body as details.
    return QStringLiteral("%1\nError details: %2").arg(message, result.bodyText());
}

QString conflictMessage(const HttpResult &result, const QString &fileName)
{
    const QJsonObject body = objectFromBody(result.body);
    const QJsonValue userMessage = body.value(QLatin1String("user_message"));
    // Dropbox sends a user message as {"locale": ..., "text": ...}; older answers as plain text.
    QString said = userMessage.isString() ? userMessage.toString()
                                          : userMessage.toObject().value(QLatin1String("text")).toString();
    // Falls back to error_summary when the user message is missing or its text is empty.
    if (said.isEmpty())
        said = body.value(QLatin1String("error_summary")).toString();
    const QString message =
        QStringLiteral("(409): %1 was changed on another computer since the last sync").arg(fileName);
    return said.isEmpty() ? message : QStringLiteral("%1 (Dropbox: %2)").arg(message, said.trimmed());
}

} // namespace DropboxJson
