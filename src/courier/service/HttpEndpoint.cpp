/*
 * Sends POST requests to paths resolved against one base URL and reports each outcome once through
 * a completion callback as an HttpResult. start builds the request with a transfer timeout and raw
 * headers on a network access manager made on first use. When the base is empty, start instead
 * schedules a failure carrying the configuration error and returns no reply. post gathers the body
 * in memory when the reply finishes; postToFile streams 2xx chunks into a shared file and keeps
 * other bodies for the error. resultOf turns a finished reply into the result, giving status 0 for
 * transport errors.
 */
#include "courier/service/HttpEndpoint.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

// Inactivity limit of one transfer; PENDULO_COURIER_TRANSFER_TIMEOUT_MS overrides it.
int transferTimeoutMs()
{
    bool ok = false;
    const int configured = qEnvironmentVariableIntValue("PENDULO_COURIER_TRANSFER_TIMEOUT_MS", &ok);
    // An unset, non-numeric, zero or negative value falls back to 120000 ms, which is two minutes.
    return ok && configured > 0 ? configured : 120000;
}

int statusOf(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool isSuccessStatus(int status)
{
    return status >= 200 && status < 300;
}

// Errors below 200 are transport failures (refused, closed, timed out, TLS): no complete response.
bool isTransportError(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

HttpResult resultOf(QNetworkReply *reply, QByteArray body)
{
    HttpResult result;
    const QNetworkReply::NetworkError error = reply->error();
    // Status is forced to 0 on a transport error even if a status attribute was set, so a missing
    // response differs from an HTTP failure. A 404, for example, is not a transport error, so it
    // keeps status 404, with success false and the error string set.
    result.status = isTransportError(error) ? 0 : statusOf(reply);
    result.success = !isTransportError(error) && isSuccessStatus(result.status);
    result.headers = reply->rawHeaderPairs();
    result.body = std::move(body);
    if (!result.success)
        result.errorDescription = reply->errorString();
    return result;
}

} // namespace

QByteArray HttpResult::header(const QByteArray &name) const
{
    // Names compare case-insensitively and the first matching pair wins; with no match the result
    // is an empty QByteArray.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

HttpEndpoint::HttpEndpoint(const QUrl &base, const QString &configurationError, QObject *parent)
    : QObject(parent)
    , m_base(base)
    , m_configurationError(configurationError)
{}

QUrl HttpEndpoint::urlForPath(const QString &path) const
{
    return m_base.resolved(QUrl(path));
}

QNetworkAccessManager *HttpEndpoint::manager()
{
    if (!m_manager) {
        // The manager is parented to the endpoint, so it is deleted with it.
        // NoLessSafeRedirectPolicy follows redirects except those from https to http.
        m_manager = new QNetworkAccessManager(this);
        m_manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return m_manager;
}

QNetworkReply *HttpEndpoint::start(const QString &path, const HttpHeaders &headers, const QByteArray &body,
                                   const Completion &done)
{
    if (m_base.isEmpty()) {
        HttpResult result;
        result.errorDescription = m_configurationError;
        // The zero-delay timer makes done run after start and post have returned, never inside the
        // caller's own call; the result keeps success false and status 0.
        QTimer::singleShot(0, this, [done, result] { done(result); });
        return nullptr;
    }
    QNetworkRequest request(urlForPath(path));
    request.setTransferTimeout(transferTimeoutMs());
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    return manager()->post(request, body);
}

void HttpEndpoint::post(const QString &path, const HttpHeaders &headers, const QByteArray &body,
                        Completion done)
{
    QNetworkReply *reply = start(path, headers, body, done);
    if (!reply)
        return;
    connect(reply, &QNetworkReply::finished, this, [reply, done] {
        // deleteLater rather than delete, because this runs inside the reply's own signal; the
        // reply stays usable for the rest of the lambda.
        reply->deleteLater();
        // After an abort the reply may be closed, and a closed reply contributes an empty body.
        done(resultOf(reply, reply->isOpen() ? reply->readAll() : QByteArray()));
    });
}

void HttpEndpoint::postToFile(const QString &path, const HttpHeaders &headers, const QByteArray &body,
                              QSharedPointer<QFile> target, Completion done)
{
    QNetworkReply *reply = start(path, headers, body, done);
    if (!reply)
        return;
    // A successful response streams into the file; an error response's body is kept for the message.
    auto errorBody = QSharedPointer<QByteArray>::create();
    // Shared pointers let the readyRead and finished lambdas, which are copied by connect, see the
    // same error body and write failure.
    auto writeFailure = QSharedPointer<QString>::create();
    connect(reply, &QNetworkReply::readyRead, this, [reply, target, errorBody, writeFailure] {
        const QByteArray chunk = reply->readAll();
        // The status is known from the headers before the body arrives, so each chunk of a non-2xx
        // response goes to the error body instead of the file.
        if (!isSuccessStatus(statusOf(reply))) {
            errorBody->append(chunk);
            return;
        }
        // Only the first write failure is recorded; abort then ends the reply, and finished still
        // fires.
        if (writeFailure->isEmpty() && target->write(chunk) != chunk.size()) {
            *writeFailure = QStringLiteral("Cannot write the downloaded file: %1").arg(target->errorString());
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [reply, target, errorBody, writeFailure, done] {
        reply->deleteLater();
        // Bytes not yet taken by readyRead are read here and routed by the same rule as the
        // chunks.
        const QByteArray rest = reply->isOpen() ? reply->readAll() : QByteArray();
        if (isSuccessStatus(statusOf(reply)) && writeFailure->isEmpty())
            target->write(rest);
        else
            errorBody->append(rest);
        // On success the body is empty, since the data went to the file.
        HttpResult result = resultOf(reply, *errorBody);
        // A write failure overrides whatever the reply reported: status 0 and the file's message.
        if (!writeFailure->isEmpty()) {
            result.success = false;
            result.status = 0;
            result.errorDescription = *writeFailure;
        } else if (result.success && !target->flush()) {
            result.success = false;
            result.errorDescription =
                QStringLiteral("Cannot write the downloaded file: %1").arg(target->errorString());
        }
        done(result);
    });
}
