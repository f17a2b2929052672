/*
 * Exercises the authorization flow. authorizationUrl starts a request with a fresh state and code
 * verifier; a matching redirect or a pasted code ends it. The tests check the address layout and
 * that the challenge is the unpadded base64url SHA-256 of the verifier. They also check that only
 * a query answer on the redirect scheme and host with the exact state is accepted, and that each
 * request is answered at most once.
 */
#include "sync/DropboxAuthorization.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

namespace {

const QUrl Page(QStringLiteral("https://www.dropbox.com/oauth2/authorize"));
// Any non-empty key does here; it only has to reappear as client_id.
const QString Key = QStringLiteral("abc123def456ghi");

} // namespace

class TestDropboxAuthorization : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buildsTheAuthorizationAddress()
    {
        DropboxAuthorization authorization(Page, Key);
        // No state exists before the first authorizationUrl call.
        QCOMPARE(authorization.pendingState(), QString());
        const std::optional<QUrl> url = authorization.authorizationUrl();
        QVERIFY(url);
        const QString state = authorization.pendingState();
        // The pattern allows exactly 43 characters of the base64url alphabet, the length of 32
        // bytes encoded without padding.
        QVERIFY2(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{43}$")).match(state).hasMatch(),
                 qPrintable(state));
        const QUrlQuery query(*url);
        // The challenge is read back from the address, because the verifier it derives from is
        // only seen once a code arrives.
        const QString challenge = query.queryItemValue(QStringLiteral("code_challenge"));
        // Comparing the fully encoded string fixes the parameter order and shows that the redirect
        // address appears unescaped in the query.
        QCOMPARE(url->toString(QUrl::FullyEncoded),
                 QStringLiteral("https://www.dropbox.com/oauth2/authorize?response_type=code&client_id=%1"
                                "&redirect_uri=penduloapp://dropbox&state=%2&token_access_type=offline"
                                "&code_challenge=%3&code_challenge_method=S256")
                     .arg(Key, state, challenge));

        // The challenge is BASE64URL(SHA-256(verifier)) of the verifier the code comes back with.
        const std::optional<DropboxAuthorizationCode> code =
            authorization.handleRedirect(QUrl(QStringLiteral("penduloapp://dropbox?code=c1&state=") + state));
        QVERIFY(code);
        // A verifier may be 43 to 128 base64url characters.
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{43,128}$"))
                    .match(code->codeVerifier)
                    .hasMatch());
        QCOMPARE(challenge,
                 QString::fromLatin1(
                     QCryptographicHash::hash(code->codeVerifier.toLatin1(), QCryptographicHash::Sha256)
                         .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)));
        // A browser answer carries the redirect address its request used; a pasted code carries
        // none.
        QCOMPARE(code->redirectUri, QStringLiteral("penduloapp://dropbox"));

        // Each request has its own state and verifier, which replace the earlier ones.
        DropboxAuthorization again(Page, Key);
        const std::optional<QUrl> first = again.authorizationUrl();
        const QString firstState = again.pendingState();
        const std::optional<QUrl> next = again.authorizationUrl();
        QVERIFY(first && next);
        QVERIFY(again.pendingState() != firstState);
        QVERIFY(QUrlQuery(*next).queryItemValue(QStringLiteral("code_challenge")) !=
                QUrlQuery(*first).queryItemValue(QStringLiteral("code_challenge")));
        // After the second request, the first state no longer matches, so an answer with it is
        // refused.
        QVERIFY(
            !again.handleRedirect(QUrl(QStringLiteral("penduloapp://dropbox?code=c&state=") + firstState)));
    }

    // codeChallenge is static, so a known verifier can be checked without starting a request.
    void codeChallengeOfTheStandardExample()
    {
        // The example verifier and challenge of RFC 7636, appendix B.
        QCOMPARE(DropboxAuthorization::codeChallenge(
                     QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
                 QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    }

    void refusesToConnectWithoutApplicationKey()
    {
        DropboxAuthorization authorization(Page, QString());
        PdError error;
        // Without a key no request starts: the call returns nullopt, fills the error and leaves no
        // pending state.
        QCOMPARE(authorization.authorizationUrl(&error), std::nullopt);
        QVERIFY(error.description.contains(QStringLiteral("no Dropbox application key")));
        QCOMPARE(authorization.pendingState(), QString());
    }

    void acceptsOnlyAnswersToOurRequest_data()
    {
        QTest::addColumn<QString>("address"); // STATE stands for the state value of the request
        QTest::addColumn<QString>("code");    // empty: not accepted

        QTest::newRow("plain") << "penduloapp://dropbox?code=c1&state=STATE"
                               << "c1";
        QTest::newRow("other order") << "penduloapp://dropbox?state=STATE&code=c1"
                                     << "c1";
        // The query is percent-decoded before the code is returned: %2B becomes + and %26 becomes
        // &, giving a+b&c.
        QTest::newRow("encoded code") << "penduloapp://dropbox?code=a%2Bb%26c&state=STATE"
                                      << "a+b&c";
        QTest::newRow("wrong scheme") << "https://dropbox?code=c1&state=STATE"
                                      << "";
        QTest::newRow("wrong host") << "penduloapp://dropbox.example?code=c1&state=STATE"
                                    << "";
        // A fragment is refused even with the right state; only the query counts.
        QTest::newRow("fragment, not query") << "penduloapp://dropbox#code=c1&state=STATE"
                                             << "";
        QTest::newRow("implicit grant's answer")
            << "penduloapp://dropbox#access_token=t&token_type=bearer&state=STATE"
            << "";
        QTest::newRow("no code") << "penduloapp://dropbox?state=STATE"
                                 << "";
        QTest::newRow("empty code") << "penduloapp://dropbox?code=&state=STATE"
                                    << "";
        QTest::newRow("no state") << "penduloapp://dropbox?code=c1"
                                  << "";
        // The state must match exactly; the right state with an extra x fails.
        QTest::newRow("other state") << "penduloapp://dropbox?code=c1&state=STATEx"
                                     << "";
        // An error answer carries no code, so it is refused and the request stays pending.
        QTest::newRow("refused by the user")
            << "penduloapp://dropbox?error=access_denied&error_description=no&state=STATE"
            << "";
    }

    void acceptsOnlyAnswersToOurRequest()
    {
        QFETCH(QString, address);
        QFETCH(QString, code);
        DropboxAuthorization authorization(Page, Key);
        QVERIFY(authorization.authorizationUrl());
        const QString state = authorization.pendingState();
        const std::optional<DropboxAuthorizationCode> answer =
            authorization.handleRedirect(QUrl(address.replace(QStringLiteral("STATE"), state)));
        QCOMPARE(answer.has_value(), !code.isEmpty());
        if (answer)
            QCOMPARE(answer->code, code);
        // An address that is no answer leaves the request pending; an answer ends it.
        QCOMPARE(authorization.pendingState(), code.isEmpty() ? state : QString());
    }

    void acceptsEachAnswerOnceAndNoneWithoutRequest()
    {
        DropboxAuthorization authorization(Page, Key);
        // Before any request, even an answer with an empty state is refused.
        QVERIFY(!authorization.handleRedirect(QUrl(QStringLiteral("penduloapp://dropbox?code=c&state="))));
        QVERIFY(authorization.authorizationUrl());
        const QUrl answer(QStringLiteral("penduloapp://dropbox?code=c&state=") +
                          authorization.pendingState());
        QVERIFY(authorization.handleRedirect(answer));
        // The first accepted answer ended the request, so the same address is refused the second
        // time.
        QVERIFY(!authorization.handleRedirect(answer));
    }

    void pastedCodeNeedsARequestWithoutReturn()
    {
        DropboxAuthorization authorization(Page, Key);
        // A pasted code is refused while no request is pending.
        QVERIFY(!authorization.takePastedCode(QStringLiteral("c")));
        const std::optional<QUrl> page =
            authorization.authorizationUrl(nullptr, DropboxAuthorization::Return::PastedCode);
        QVERIFY(page);
        // A PastedCode request leaves redirect_uri out of the address.
        QVERIFY(!QUrlQuery(*page).hasQueryItem(QStringLiteral("redirect_uri")));
        // A browser return cannot answer a request that asked the page to show the code.
        QVERIFY(!authorization.handleRedirect(
            QUrl(QStringLiteral("penduloapp://dropbox?code=c&state=") + authorization.pendingState())));
        // Whitespace alone is no code and keeps the request pending; surrounding whitespace is
        // trimmed, so " c2 \n" yields c2.
        QVERIFY(!authorization.takePastedCode(QStringLiteral("  ")));
        const std::optional<DropboxAuthorizationCode> code =
            authorization.takePastedCode(QStringLiteral(" c2 \n"));
        QVERIFY(code);
        QCOMPARE(code->code, QStringLiteral("c2"));
        QCOMPARE(code->redirectUri, std::nullopt);
        // Taking the code ended the request, so pasting it again fails.
        QVERIFY(!authorization.takePastedCode(QStringLiteral("c2")));
    }
};

QTEST_GUILESS_MAIN(TestDropboxAuthorization)
#include "tst_DropboxAuthorization.moc"
