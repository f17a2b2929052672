/*
 * Turns the reply structs into CBOR maps and back, for both ends of the courier socket. Each
 * encode writes only the members that are present, except fullFetch and status, which are always
 * written. Each decode reads every member through a CborFields, which notes any member of the
 * wrong type, and validated() then drops the whole reply. Credentials travel as extra members
 * beside any reply body, and expiry times cross as whole seconds, with 0 meaning none.
 */
#include "courier/protocol/CloudCourierProtocol.h"

#include <QCborArray>
#include <QCborValue>

namespace {
// Keys used only in reply bodies; the keys shared with requests are in CloudCourierProtocol.
const QString DisplayNameKey = QStringLiteral("displayName");
const QString AccountIdKey = QStringLiteral("accountId");
const QString ErrorKey = QStringLiteral("error");
const QString EntriesKey = QStringLiteral("entries");
const QString FullFetchKey = QStringLiteral("fullFetch");
const QString MetadataKey = QStringLiteral("metadata");
const QString StatusKey = QStringLiteral("status");
const QString AccessTokenKey = QStringLiteral("accessToken");
const QString ExpiresAtKey = QStringLiteral("expiresAt");
} // namespace

bool CloudCourierProtocol::isKnownOperation(const QString &operation)
{
    // syncInit counts as known although it gets no reply; any other name, an empty one included,
    // gives false.
    return operation == GetAccountInfo || operation == UpgradeToken || operation == SyncInit ||
           operation == SyncGetChanges || operation == SyncPutFile || operation == SyncGetFile ||
           operation == SyncDeleteFile || operation == ExchangeCode;
}

std::optional<QString> CborFields::string(const QString &key)
{
    // An absent member and a CBOR null both read as missing without marking the map invalid; only
    // a present value of another type does. bytes() and array() follow the same rule.
    const QCborValue value = m_map.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString()) {
        m_valid = false;
        return std::nullopt;
    }
    return value.toString();
}

std::optional<QByteArray> CborFields::bytes(const QString &key)
{
    const QCborValue value = m_map.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isByteArray()) {
        m_valid = false;
        return std::nullopt;
    }
    return value.toByteArray();
}

std::optional<QJsonArray> CborFields::array(const QString &key)
{
    const QCborValue value = m_map.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isArray()) {
        m_valid = false;
        return std::nullopt;
    }
    // Entries are handed on as JSON, the form ChangesReply keeps; encode turns them back with
    // QCborArray::fromJsonArray.
    return value.toArray().toJsonArray();
}

// Unlike the optional readers, a null here is a wrong type and marks the map invalid; only an
// absent flag reads as false.
bool CborFields::boolean(const QString &key)
{
    const QCborValue value = m_map.value(key);
    if (value.isUndefined())
        return false;
    if (!value.isBool()) {
        m_valid = false;
        return false;
    }
    return value.toBool();
}

// An absent integer reads as 0, which expiryFromWire takes as no expiry. A floating value such as
// 3.0 is not an integer, so it marks the map invalid.
qint64 CborFields::integer(const QString &key)
{
    const QCborValue value = m_map.value(key);
    if (value.isUndefined())
        return 0;
    if (!value.isInteger()) {
        m_valid = false;
        return 0;
    }
    return value.toInteger();
}

// Absent values stay off the wire, so the decoding side sees them as undefined rather than null.
void insertOptional(QCborMap &map, const QString &key, const std::optional<QString> &value)
{
    if (value)
        map.insert(key, *value);
}

void insertOptional(QCborMap &map, const QString &key, const std::optional<QByteArray> &value)
{
    if (value)
        map.insert(key, *value);
}

namespace CloudCourierReplies {

QCborMap encode(const AccountInfoReply &reply)
{
    QCborMap map;
    insertOptional(map, DisplayNameKey, reply.displayName);
    insertOptional(map, AccountIdKey, reply.accountId);
    insertOptional(map, ErrorKey, reply.error);
    return map;
}

QCborMap encode(const UpgradeTokenReply &reply)
{
    QCborMap map;
    insertOptional(map, CloudCourierProtocol::TokenKey, reply.token);
    insertOptional(map, ErrorKey, reply.error);
    return map;
}

QCborMap encode(const ChangesReply &reply)
{
    QCborMap map;
    if (reply.entries)
        map.insert(EntriesKey, QCborArray::fromJsonArray(*reply.entries));
    insertOptional(map, CloudCourierProtocol::CursorKey, reply.cursor);
    // fullFetch is written even when false; the decoder reads a missing flag as false, so both
    // forms agree.
    map.insert(FullFetchKey, reply.fullFetch);
    insertOptional(map, ErrorKey, reply.error);
    return map;
}

QCborMap encode(const PutFileReply &reply)
{
    QCborMap map;
    insertOptional(map, MetadataKey, reply.metadata);
    insertOptional(map, ErrorKey, reply.error);
    return map;
}

QCborMap encode(const GetFileReply &reply)
{
    QCborMap map;
    insertOptional(map, MetadataKey, reply.metadata);
    // status is written even when 0; the downloaded file is not part of the body and travels
    // beside it.
    map.insert(StatusKey, reply.status);
    insertOptional(map, ErrorKey, reply.error);
    return map;
}

QCborMap encode(const DeleteFileReply &reply)
{
    QCborMap map;
    insertOptional(map, ErrorKey, reply.error);
    return map;
}

QCborMap encode(const ExchangeCodeReply &reply)
{
    QCborMap map;
    insertOptional(map, AccessTokenKey, reply.accessToken);
    insertOptional(map, CloudCourierProtocol::RefreshTokenKey, reply.refreshToken);
    // An expiry that is present but holds an invalid QDateTime is written as 0, which decodes as
    // no expiry.
    if (reply.expiresAt)
        map.insert(ExpiresAtKey, expiryToWire(reply.expiresAt));
    insertOptional(map, AccountIdKey, reply.accountId);
    insertOptional(map, ErrorKey, reply.error);
    return map;
}

// Gives the reply only if every member read so far had the right type. Each decoder calls it after
// its last read, so one bad member rejects the whole body.
template <typename Reply> std::optional<Reply> validated(const Reply &reply, const CborFields &fields)
{
    if (!fields.isValid())
        return std::nullopt;
    return reply;
}

std::optional<AccountInfoReply> decodeAccountInfoReply(const QCborMap &map)
{
    // Members that are not read here are ignored, so a body with extra keys still decodes.
    CborFields fields(map);
    AccountInfoReply reply;
    reply.displayName = fields.string(DisplayNameKey);
    reply.accountId = fields.string(AccountIdKey);
    reply.error = fields.string(ErrorKey);
    return validated(reply, fields);
}

std::optional<UpgradeTokenReply> decodeUpgradeTokenReply(const QCborMap &map)
{
    CborFields fields(map);
    UpgradeTokenReply reply;
    reply.token = fields.string(CloudCourierProtocol::TokenKey);
    reply.error = fields.string(ErrorKey);
    return validated(reply, fields);
}

std::optional<ChangesReply> decodeChangesReply(const QCborMap &map)
{
    CborFields fields(map);
    ChangesReply reply;
    reply.entries = fields.array(EntriesKey);
    reply.cursor = fields.string(CloudCourierProtocol::CursorKey);
    reply.fullFetch = fields.boolean(FullFetchKey);
    reply.error = fields.string(ErrorKey);
    return validated(reply, fields);
}

std::optional<PutFileReply> decodePutFileReply(const QCborMap &map)
{
    CborFields fields(map);
    PutFileReply reply;
    reply.metadata = fields.bytes(MetadataKey);
    reply.error = fields.string(ErrorKey);
    return validated(reply, fields);
}

std::optional<GetFileReply> decodeGetFileReply(const QCborMap &map)
{
    CborFields fields(map);
    GetFileReply reply;
    reply.metadata = fields.bytes(MetadataKey);
    reply.status = fields.integer(StatusKey);
    reply.error = fields.string(ErrorKey);
    return validated(reply, fields);
}

std::optional<DeleteFileReply> decodeDeleteFileReply(const QCborMap &map)
{
    CborFields fields(map);
    DeleteFileReply reply;
    reply.error = fields.string(ErrorKey);
    return validated(reply, fields);
}

std::optional<ExchangeCodeReply> decodeExchangeCodeReply(const QCborMap &map)
{
    CborFields fields(map);
    ExchangeCodeReply reply;
    reply.accessToken = fields.string(AccessTokenKey);
    reply.refreshToken = fields.string(CloudCourierProtocol::RefreshTokenKey);
    // A missing, 0 or negative expiresAt all give an absent expiry.
    reply.expiresAt = expiryFromWire(fields.integer(ExpiresAtKey));
    reply.accountId = fields.string(AccountIdKey);
    reply.error = fields.string(ErrorKey);
    return validated(reply, fields);
}

void insertCredentials(QCborMap &reply, const CredentialsUpdate &update)
{
    insertOptional(reply, CloudCourierProtocol::RefreshedTokenKey, update.accessToken);
    // The expiry is written only together with a refreshed token; an expiry on its own is dropped.
    if (update.accessToken && update.expiresAt)
        reply.insert(CloudCourierProtocol::RefreshedExpiryKey, expiryToWire(update.expiresAt));
    // The refusal flag is written only when true, since a missing flag decodes as false.
    if (update.authorizationRefused)
        reply.insert(CloudCourierProtocol::AuthorizationRefusedKey, true);
}

std::optional<CredentialsUpdate> decodeCredentials(const QCborMap &reply)
{
    CborFields fields(reply);
    CredentialsUpdate update;
    update.accessToken = fields.string(CloudCourierProtocol::RefreshedTokenKey);
    update.expiresAt = expiryFromWire(fields.integer(CloudCourierProtocol::RefreshedExpiryKey));
    update.authorizationRefused = fields.boolean(CloudCourierProtocol::AuthorizationRefusedKey);
    // An empty refreshed token is rejected like a wrong type, so an empty access token is never
    // passed on. A reply with none of the three members decodes to an update whose isEmpty() is
    // true.
    if (!fields.isValid() || (update.accessToken && update.accessToken->isEmpty()))
        return std::nullopt;
    return update;
}

qint64 expiryToWire(const std::optional<QDateTime> &expiresAt)
{
    // Sub-second parts are cut off. A time at 1970 gives 0 and an earlier one a negative count,
    // and expiryFromWire reads both back as no expiry.
    return expiresAt && expiresAt->isValid() ? expiresAt->toSecsSinceEpoch() : 0;
}

std::optional<QDateTime> expiryFromWire(qint64 seconds)
{
    if (seconds <= 0)
        return std::nullopt;
    // The result is in UTC whatever zone the sent time had; only the instant survives the trip.
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

} // namespace CloudCourierReplies
