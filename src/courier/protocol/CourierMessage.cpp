/*
 * Converts a CourierMessage to and from the CBOR map that forms one frame's payload, checking each
 * field on the way in. encode writes the kind, id and arguments, adds the operation only for
 * requests and adds the file count only when files are attached. decode rebuilds the same fields
 * and rejects any payload that does not match that shape, reporting the reason in error. The
 * descriptors are not part of the map: decode hands the count back so the caller can attach that
 * many received files.
 */
#include "courier/protocol/CourierMessage.h"

#include <QCborValue>

namespace {
const QString KindKey = QStringLiteral("kind");
const QString OperationKey = QStringLiteral("op");
const QString IdKey = QStringLiteral("id");
const QString ArgumentsKey = QStringLiteral("args");
const QString FilesKey = QStringLiteral("files");
const QString RequestKind = QStringLiteral("request");
const QString ReplyKind = QStringLiteral("reply");
} // namespace

QByteArray CourierMessage::encode() const
{
    QCborMap map;
    map.insert(KindKey, kind == Kind::Request ? RequestKind : ReplyKind);
    if (kind == Kind::Request)
        map.insert(OperationKey, operation);
    map.insert(IdKey, qint64(requestId));
    map.insert(ArgumentsKey, arguments);
    // At zero the count is left out. decode reads the missing key as an undefined value and
    // reports a count of 0.
    if (!files.empty())
        map.insert(FilesKey, qint64(files.size()));
    return map.toCborValue().toCbor();
}

std::optional<CourierMessage> CourierMessage::decode(const QByteArray &payload, int *fileCount,
                                                     QString *error)
{
    QCborParserError parseError;
    const QCborValue value = QCborValue::fromCbor(payload, &parseError);
    if (parseError.error != QCborError::NoError) {
        *error = QStringLiteral("Invalid CBOR: %1").arg(parseError.errorString());
        return std::nullopt;
    }
    if (!value.isMap()) {
        *error = QStringLiteral("A message must be a CBOR map");
        return std::nullopt;
    }
    const QCborMap map = value.toMap();
    CourierMessage message;
    const QCborValue kind = map.value(KindKey);
    // Only the two exact strings are accepted. Any other value, or a missing key, fails as an
    // unknown kind.
    if (kind == QCborValue(RequestKind)) {
        message.kind = Kind::Request;
        const QCborValue operation = map.value(OperationKey);
        if (!operation.isString() || operation.toString().isEmpty()) {
            *error = QStringLiteral("A request must name its operation");
            return std::nullopt;
        }
        message.operation = operation.toString();
    } else if (kind == QCborValue(ReplyKind)) {
        message.kind = Kind::Reply;
    } else {
        *error = QStringLiteral("Unknown message kind");
        return std::nullopt;
    }
    const QCborValue id = map.value(IdKey);
    // Zero and negative ids are rejected, so a decoded id is at least 1 and the unsigned cast
    // below never sees a negative number.
    if (!id.isInteger() || id.toInteger() <= 0) {
        *error = QStringLiteral("Missing or invalid request id");
        return std::nullopt;
    }
    message.requestId = quint64(id.toInteger());
    const QCborValue arguments = map.value(ArgumentsKey);
    if (!arguments.isMap()) {
        *error = QStringLiteral("Missing or invalid arguments");
        return std::nullopt;
    }
    message.arguments = arguments.toMap();
    const QCborValue files = map.value(FilesKey);
    // Example: with MaxFiles at 4, a count of 4 passes while 5, -1 or a non-integer fails the
    // frame.
    if (files.isUndefined()) {
        *fileCount = 0;
    } else if (files.isInteger() && files.toInteger() >= 0 && files.toInteger() <= MaxFiles) {
        *fileCount = int(files.toInteger());
    } else {
        *error = QStringLiteral("Invalid file count");
        return std::nullopt;
    }
    return message;
}
