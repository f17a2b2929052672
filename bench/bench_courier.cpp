// The Dropbox service's cost on top of HTTP: one small operation through pendulo-courier against the
// fake Dropbox server, next to the same HTTP call made directly; and a 5 MB month file up and down.
// Needs the pendulo-courier program built next to this one (build/<preset>/bin).

#include "FakeDropboxServer.h"
#include "courier/protocol/CloudCourierConnection.h"
#include "platform/linux/LocalTimeZone.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryFile>

#include <benchmark/benchmark.h>

namespace {

// Registered with the fake server in main; Token authorizes both the courier calls and the direct
// HTTP calls.
const QString Account = QStringLiteral("dbid:bench");
const QString Token = QStringLiteral("bench-token");
// Stored on the fake server under /sync/, which matches the sync root "sync" the connections are
// initialized with.
const QString MonthFile = QStringLiteral("2016-03.json");

// Set in main before any benchmark runs; the direct-HTTP benchmarks read their URLs from it.
FakeDropboxServer *server = nullptr;

QByteArray monthFileContent()
{
    // One activity object followed by a comma, repeated to build the file.
    const QByteArray activity =
        R"({"uid":"0F6A3C44-2C1B-4E9B-9A53-1D2E3F405A6B","text":"Write offer @Acme #sales",)"
        R"("timeFrom":1458000000,"timeTo":1458003600,"modified":1458003600,"invoiced":false},)";
    QByteArray content = "[";
    // Appends until the content reaches 5 * 1024 * 1024 = 5 242 880 bytes, so it ends slightly
    // above that.
    while (content.size() < 5 * 1024 * 1024)
        content += activity;
    // Overwrites the last object's trailing comma with the closing bracket, turning the content
    // into a complete JSON array.
    content.back() = ']';
    return content;
}

template <typename Predicate> void spinUntil(Predicate done)
{
    // Blocks until events arrive instead of spinning, and re-checks the predicate after each
    // batch.
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Passes start a callback that stores the reply, then runs the event loop until the callback has
// fired; this works whether the reply comes synchronously or later.
template <typename Reply, typename Start> Reply roundTrip(Start start)
{
    std::optional<Reply> reply;
    start([&reply](const Reply &r) { reply = r; });
    spinUntil([&] { return reply.has_value(); });
    return *reply;
}

QByteArray post(QNetworkAccessManager &manager, const QString &url,
                const QList<std::pair<QByteArray, QByteArray>> &headers, const QByteArray &body)
{
    QNetworkRequest request{QUrl(url)};
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply *reply = manager.post(request, body);
    spinUntil([reply] { return reply->isFinished(); });
    // deleteLater defers the deletion to the event loop, so the readAll on the next line still
    // reads from a live reply.
    reply->deleteLater();
    return reply->readAll();
}

CloudCourierConnection &courier()
{
    // Created on the first call and initialized once with the sync root and token; it is only
    // destroyed by the explicit delete at the end of main.
    static CloudCourierConnection *connection = [] {
        auto *c = new CloudCourierConnection;
        c->syncInitWithSyncRoot(QStringLiteral("sync"), Token);
        return c;
    }();
    return *connection;
}

void BM_AccountInfoThroughCourier(benchmark::State &state)
{
    // This untimed first round trip starts the service, so its start-up is not part of any
    // iteration.
    roundTrip<AccountInfoReply>(
        [](auto done) { courier().getAccountInfoWithReply(done); }); // start the service
    for (auto _ : state) {
        const auto reply =
            roundTrip<AccountInfoReply>([](auto done) { courier().getAccountInfoWithReply(done); });
        if (!reply.accountId)
            state.SkipWithError("no account");
    }
}
BENCHMARK(BM_AccountInfoThroughCourier)->Unit(benchmark::kMicrosecond);

// The protocol alone: a service whose endpoints are unusable answers at once, without any HTTP.
void BM_ProtocolRoundTripWithoutHttp(benchmark::State &state)
{
    // The previous value is saved, the unusable URL is in effect only while this connection is
    // made and answers its first request, and then it is restored for the other benchmarks.
    const QByteArray api = qgetenv("PENDULO_DROPBOX_API_URL");
    qputenv("PENDULO_DROPBOX_API_URL", "http://unusable.example/2/");
    CloudCourierConnection connection;
    connection.syncInitWithSyncRoot(QStringLiteral("sync"), Token);
    roundTrip<AccountInfoReply>([&](auto done) { connection.getAccountInfoWithReply(done); });
    qputenv("PENDULO_DROPBOX_API_URL", api);
    for (auto _ : state) {
        const auto reply =
            roundTrip<AccountInfoReply>([&](auto done) { connection.getAccountInfoWithReply(done); });
        // Each reply must carry an error; one without it means the request got past the
        // configuration check.
        if (!reply.error)
            state.SkipWithError("expected the configuration error");
    }
}
BENCHMARK(BM_ProtocolRoundTripWithoutHttp)->Unit(benchmark::kMicrosecond);

void BM_AccountInfoDirectHttp(benchmark::State &state)
{
    QNetworkAccessManager manager;
    const QString url = server->apiBaseUrl() + QStringLiteral("users/get_current_account");
    const QList<std::pair<QByteArray, QByteArray>> headers{{"Authorization", "Bearer " + Token.toUtf8()}};
    // An untimed first request, so the timed ones do not include the first call's set-up.
    post(manager, url, headers, {});
    for (auto _ : state)
        benchmark::DoNotOptimize(post(manager, url, headers, {}));
}
BENCHMARK(BM_AccountInfoDirectHttp)->Unit(benchmark::kMicrosecond);

void BM_UploadMonthFileThroughCourier(benchmark::State &state)
{
    QTemporaryFile file;
    // Written and flushed once; each iteration seeks back to 0 so the whole content is uploaded
    // again from the same descriptor.
    file.open();
    const QByteArray content = monthFileContent();
    file.write(content);
    file.flush();
    for (auto _ : state) {
        file.seek(0);
        const auto reply = roundTrip<PutFileReply>(
            [&](auto done) { courier().syncPutFile(file.handle(), MonthFile, std::nullopt, done); });
        if (reply.error)
            state.SkipWithError(qPrintable(*reply.error));
    }
    // The count assumes every iteration uploaded the full content: iterations times its size.
    state.SetBytesProcessed(state.iterations() * content.size());
}
BENCHMARK(BM_UploadMonthFileThroughCourier)->Unit(benchmark::kMillisecond);

void BM_UploadMonthFileDirectHttp(benchmark::State &state)
{
    QNetworkAccessManager manager;
    const QByteArray content = monthFileContent();
    const QString url = server->contentBaseUrl() + QStringLiteral("files/upload");
    const QList<std::pair<QByteArray, QByteArray>> headers{
        {"Authorization", "Bearer " + Token.toUtf8()},
        {"Content-Type", "application/octet-stream"},
        {"Dropbox-API-Arg", R"({"path":"/sync/2016-03.json","mode":"add","autorename":false,"mute":false})"}};
    for (auto _ : state)
        benchmark::DoNotOptimize(post(manager, url, headers, content));
    state.SetBytesProcessed(state.iterations() * content.size());
}
BENCHMARK(BM_UploadMonthFileDirectHttp)->Unit(benchmark::kMillisecond);

void BM_DownloadMonthFileThroughCourier(benchmark::State &state)
{
    qint64 bytes = 0;
    for (auto _ : state) {
        const auto reply = roundTrip<GetFileReply>([](auto done) { courier().syncGetFile(MonthFile, done); });
        if (!reply.file) {
            state.SkipWithError("download failed");
            // Stops at the first failure, so bytes counts only the downloads that succeeded.
            break;
        }
        bytes += reply.file->readAll().size(); // the caller copies the content into its cache
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_DownloadMonthFileThroughCourier)->Unit(benchmark::kMillisecond);

void BM_DownloadMonthFileDirectHttp(benchmark::State &state)
{
    QNetworkAccessManager manager;
    const QString url = server->contentBaseUrl() + QStringLiteral("files/download");
    const QList<std::pair<QByteArray, QByteArray>> headers{
        {"Authorization", "Bearer " + Token.toUtf8()},
        {"Dropbox-API-Arg", R"({"path":"/sync/2016-03.json"})"}};
    qint64 bytes = 0;
    for (auto _ : state)
        bytes += post(manager, url, headers, {}).size();
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_DownloadMonthFileDirectHttp)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // As Pendulo does at start: TZ pinned, so local-time conversions cost what they cost there.
    LocalTimeZone::pinProcessZone();
    QCoreApplication app(argc, argv);
    // Lives on main's stack, so it outlives every benchmark.
    FakeDropboxServer fake;
    if (!fake.start())
        return 1;
    server = &fake;
    // Called before the first courier() call, so the lazily made connection is created after the
    // environment is exported.
    fake.exportEnvironment();
    fake.addAccount(Account, QStringLiteral("Bench Mark"));
    fake.addToken(Token, Account);
    // Placed before the benchmarks, so the download benchmarks find the month file even if no
    // upload has run.
    fake.putFile(Account, QStringLiteral("/sync/") + MonthFile, monthFileContent());

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Deleted while the application and the fake server still exist; if no courier benchmark ran,
    // this call creates the connection only to delete it.
    delete &courier();
    return 0;
}
