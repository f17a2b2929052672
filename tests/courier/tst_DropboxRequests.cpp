// Request building blocks of the Dropbox client: percent-encoding, the OAuth 1.0 signature, JSON for
// headers, error messages and endpoint addresses.

#include "courier/protocol/DropboxConfig.h"
#include "courier/service/DropboxJson.h"
#include "courier/service/OAuth1Signature.h"

#include <QJsonObject>
#include <QTest>

class TestDropboxRequests : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void percentEncoding_data();
    void percentEncoding();
    void base64();
    void oauthSignatureMatchesIndependentComputation_data();
    void oauthSignatureMatchesIndependentComputation();
    void oauthHeaderCarriesOnlyOAuthParameters();
    void headerSafeJson_data();
    void headerSafeJson();
    void errorMessage_data();
    void errorMessage();
    void endpointAddresses_data();
    void endpointAddresses();
};

// Each row pairs an input with its expected RFC 3986 form: letters, digits and - . _ ~ pass
// through, and every other byte of the UTF-8 text becomes %XX with upper-case hex.
void TestDropboxRequests::percentEncoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("unreserved kept") << "AZaz09-._~"
                                     << "AZaz09-._~";
    QTest::newRow("reserved encoded") << ":/?#[]@!$&'()*+,;="
                                      << "%3A%2F%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D";
    // A space becomes %20, not +, and the percent sign itself becomes %25, so encoded text can't
    // be mistaken for an escape.
    QTest::newRow("space and percent") << "a b%"
                                       << "a%20b%25";
    // Ä is U+00C4, two UTF-8 bytes C3 84; € is U+20AC, three bytes E2 82 AC; each byte is escaped
    // separately.
    QTest::newRow("UTF-8 bytes, upper-case hex") << QString::fromUtf8("Ä€") << "%C3%84%E2%82%AC";
    // Empty in, empty out.
    QTest::newRow("empty") << ""
                           << "";
}

void TestDropboxRequests::percentEncoding()
{
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(OAuth1Signature::rfc3986ReservedEscaped(text), encoded);
}

// Standard base64 with '=' padding, not the URL-safe alphabet: 'ab' is 0x61 0x62, split into 6-bit
// groups 24, 22, 8, giving YWI plus one '=' for the missing byte; FF FE FD splits into 63, 63, 59,
// 61, which the standard alphabet writes as //79 (URL-safe would give __79).
void TestDropboxRequests::base64()
{
    QCOMPARE(OAuth1Signature::toBase64String("ab"), QStringLiteral("YWI="));
    QCOMPARE(OAuth1Signature::toBase64String(QByteArray("\xff\xfe\xfd", 3)), QStringLiteral("//79"));
    // An empty array gives an empty string.
    QCOMPARE(OAuth1Signature::toBase64String({}), QString());
}

// Expected signatures computed once with Python's hmac, hashlib and urllib.parse.quote(safe='-._~').
void TestDropboxRequests::oauthSignatureMatchesIndependentComputation_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("tokenSecret");
    QTest::addColumn<QString>("nonce");
    QTest::addColumn<bool>("withRequestParameter");
    QTest::addColumn<QString>("signature");
    // A space and a slash in a request parameter must be percent-encoded, and a non-ASCII
    // character sits in the token secret, which OAuth 1.0 joins with the consumer secret to form
    // the HMAC-SHA1 key.
    QTest::newRow("token, non-ASCII secret, request parameter")
        << "https://api.dropboxapi.com/2/auth/token/from_oauth1"
        << "tk9a8b7c6d5e4f3" << QString::fromUtf8("tokensecretÄ") << "0F6A3C44-2C1B-4E9B-9A53-1D2E3F405A6B"
        << true << "2ojZO7vbaC3ejSbo3UIbXJVl3xk=";
    // Loopback http with a port and a query, and an empty token and secret, so oauth_token must be
    // missing from the result as well.
    QTest::newRow("no token, query not signed as part of the address")
        << "http://127.0.0.1:8080/2/auth/token/from_oauth1?locale=de"
        << ""
        << ""
        << "N1" << false << "OQ3Iag2awDlcDnwMOuQ4DX3MOKM=";
}

void TestDropboxRequests::oauthSignatureMatchesIndependentComputation()
{
    QFETCH(QString, url);
    QFETCH(QString, token);
    QFETCH(QString, tokenSecret);
    QFETCH(QString, nonce);
    QFETCH(bool, withRequestParameter);
    QFETCH(QString, signature);

    // The method, consumer key and secret, and timestamp are the same for every row, so the rows
    // differ only in address, token, secret, nonce and the extra parameter.
    OAuth1Signature::Input input;
    input.url = url;
    input.httpMethod = QStringLiteral("POST");
    input.consumerKey = QStringLiteral("abcdefghij12345");
    input.consumerSecret = QStringLiteral("s3cr3tappsecret");
    input.token = token;
    input.tokenSecret = tokenSecret;
    input.timestamp = QStringLiteral("1458000000");
    input.nonce = nonce;
    if (withRequestParameter)
        input.requestParameters.insert(QStringLiteral("extra"), QStringLiteral("a b/c"));

    // The returned map is keyed by parameter name; only oauth_signature and the presence of
    // oauth_token are checked here.
    const QMap<QString, QString> parameters = OAuth1Signature::signedParameters(input);
    QCOMPARE(parameters.value(QStringLiteral("oauth_signature")), signature);
    // An empty token must leave oauth_token out entirely rather than send it empty.
    QCOMPARE(parameters.contains(QStringLiteral("oauth_token")), !token.isEmpty());
}

// No consumer secret or token secret is set, since only the header's shape is checked, not the
// signature.
void TestDropboxRequests::oauthHeaderCarriesOnlyOAuthParameters()
{
    OAuth1Signature::Input input;
    input.url = QStringLiteral("https://api.dropboxapi.com/2/auth/token/from_oauth1");
    input.httpMethod = QStringLiteral("POST");
    input.consumerKey = QStringLiteral("abcdefghij12345");
    input.token = QStringLiteral("tk");
    input.timestamp = QStringLiteral("1");
    input.nonce = QStringLiteral("N");
    input.requestParameters.insert(QStringLiteral("extra"), QStringLiteral("x"));
    const QByteArray header = OAuth1Signature::authorizationHeader(OAuth1Signature::signedParameters(input));

    QVERIFY(header.startsWith("OAuth "));
    // Fields are comma-joined with no trailing separator.
    QVERIFY(!header.endsWith(','));
    // The request parameter 'extra' given to signedParameters must not reach the header.
    QVERIFY(!header.contains("extra"));
    // mid(6) drops 'OAuth ' (six characters); fields are split on bare commas, so the expected
    // entries carry no leading space.
    const QList<QByteArray> fields = header.mid(6).split(',');
    // Seven matches the OAuth 1.0 protocol parameters when a token is present: consumer key,
    // nonce, signature, signature method, timestamp, token and version.
    QCOMPARE(fields.size(), 7);
    QVERIFY(fields.contains("oauth_token=\"tk\""));
    QVERIFY(fields.contains("oauth_signature_method=\"HMAC-SHA1\""));
    QVERIFY(fields.contains("oauth_version=\"1.0\""));
}

void TestDropboxRequests::headerSafeJson_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("ASCII unchanged") << "/sync/2016-03.json"
                                     << QByteArray(R"({"path":"/sync/2016-03.json"})");
    QTest::newRow("umlaut") << QString::fromUtf8("/Ärger") << QByteArray(R"({"path":"/\u00c4rger"})");
    // DEL (0x7F) is ASCII but a control character, so it is escaped as well.
    QTest::newRow("DEL escaped") << QStringLiteral("/a\x7f") << QByteArray(R"({"path":"/a\u007f"})");
    QTest::newRow("outside the basic plane as a surrogate pair")
        << QString::fromUtf8("/😀") << QByteArray(R"({"path":"/\ud83d\ude00"})");
}

void TestDropboxRequests::headerSafeJson()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, json);
    QCOMPARE(DropboxJson::headerSafe({{QStringLiteral("path"), path}}), json);
}

// A known status (401, 503) gets its own sentence ending in the status in parentheses, and other
// statuses get '(status): ' plus the transport description; a non-empty body adds 'Error details:
// ' with the raw body, and a JSON error_summary adds an 'Error summary: ' line before it.
void TestDropboxRequests::errorMessage_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    const QByteArray summaryBody = R"({"error_summary": "path/not_found/..", "error": {".tag": "path"}})";
    QTest::newRow("401 without body")
        << 401 << QByteArray() << "Dropbox access revoked or access token expired (401)";
    // A body that isn't JSON is still shown verbatim as details.
    QTest::newRow("503 with text body") << 503 << QByteArray("Service Unavailable")
                                        << "Access rate limited, too many requests (503)\n"
                                           "Error details: Service Unavailable";
    QTest::newRow("409 with summary")
        << 409 << summaryBody
        << QStringLiteral("(409): server said no\nError summary: path/not_found/..\nError details: %1")
               .arg(QString::fromUtf8(summaryBody));
    QTest::newRow("JSON body without summary")
        << 500 << QByteArray(R"({"x": 1})") << "(500): server said no\nError details: {\"x\": 1}";
    // Status 0 with no body gives only the description, with no details line.
    QTest::newRow("no response") << 0 << QByteArray() << "(0): server said no";
}

void TestDropboxRequests::errorMessage()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    // Every row uses the same description, so only status and body choose the message.
    HttpResult result;
    result.status = status;
    result.body = body;
    result.errorDescription = QStringLiteral("server said no");
    QCOMPARE(DropboxJson::errorMessage(result), message);
}

// An empty expected address means refused: https is taken for any host, plain http only for
// loopback hosts, and a missing trailing slash is added.
void TestDropboxRequests::endpointAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("normalised"); // empty: refused
    QTest::newRow("https") << "https://api.dropboxapi.com/2/"
                           << "https://api.dropboxapi.com/2/";
    QTest::newRow("slash added") << "https://api.dropboxapi.com/2"
                                 << "https://api.dropboxapi.com/2/";
    QTest::newRow("http loopback v4") << "http://127.0.0.1:8080/2/"
                                      << "http://127.0.0.1:8080/2/";
    QTest::newRow("http loopback v6") << "http://[::1]:8080/2/"
                                      << "http://[::1]:8080/2/";
    QTest::newRow("http localhost") << "http://localhost:1/2/"
                                    << "http://localhost:1/2/";
    QTest::newRow("http remote refused") << "http://api.dropboxapi.com/2/"
                                         << "";
    QTest::newRow("http lookalike refused") << "http://127.0.0.1.example.com/2/"
                                            << "";
    QTest::newRow("other scheme refused") << "ftp://127.0.0.1/2/"
                                          << "";
    // Unparseable input is refused like any other.
    QTest::newRow("garbage refused") << "not a url"
                                     << "";
}

void TestDropboxRequests::endpointAddresses()
{
    QFETCH(QString, address);
    QFETCH(QString, normalised);
    QString error;
    // A refused address yields a QUrl whose toString() is empty, which is what the empty rows
    // compare against.
    const QUrl url = DropboxConfig::validatedBaseUrl(address, &error);
    QCOMPARE(url.toString(), normalised);
    // The error text must be set exactly when the address is refused and left empty when it is
    // accepted.
    QCOMPARE(error.isEmpty(), !normalised.isEmpty());
}

QTEST_GUILESS_MAIN(TestDropboxRequests)
#include "tst_DropboxRequests.moc"
