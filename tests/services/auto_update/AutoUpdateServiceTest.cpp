/*
 * Tests an appcast-based updater against a local HTTP server and a real Ed25519 signature, plus
 * the service that drives an updater at start-up. The updater fixture queues scripted replies on
 * the server; each check fetches the feed and, only when an acceptable newer item is found,
 * downloads its file to verify the signature. The assertions therefore count requests the server
 * received to tell a refusal before download from one after. A fake clock drives the
 * scheduled-check test, and a recording updater captures the calls and their order for the service
 * test.
 */
#include "services/auto_update/AutoUpdateService.h"

#include <gtest/gtest.h>

#include "core/json/Json.h"
#include "services/auto_update/AppcastUpdater.h"
#include "services/backend/BackendStandIn.h"
#include "support/FakeClock.h"
#include "support/LocalHttpServer.h"
#include "support/TestSupport.h"

using namespace zt;
using namespace zt::test;
using namespace std::chrono_literals;

namespace {

// A release file signed at test time with tweetnacl's Ed25519, from a fixed seed.
struct SignedRelease {
    // The file is padded with 4096 bytes so that an index such as 100 falls inside it when the
    // tests alter a single byte.
    QByteArray file = QByteArrayLiteral("Zentrel Trading setup, version 1.1.0\n") + QByteArray(4096, 'x');
    QByteArray publicKey;
    QByteArray signature;

    SignedRelease() {
        const QByteArray script = R"(
            const nacl = require('tweetnacl');
            const file = require('fs').readFileSync(0);
            const pair = nacl.sign.keyPair.fromSeed(new Uint8Array(32).fill(7));
            process.stdout.write(JSON.stringify({
                publicKey: Buffer.from(pair.publicKey).toString('base64'),
                signature: Buffer.from(nacl.sign.detached(new Uint8Array(file), pair.secretKey)).toString('base64'),
            }));
        )";
        // The script reads the file from standard input (descriptor 0) and prints the public key
        // and detached signature as base64 JSON, decoded in the next two lines.
        const Json out = Json::parse(runNode({QStringLiteral("-e"), QString::fromUtf8(script)}, file).toStdString());
        publicKey = QByteArray::fromBase64(QByteArray::fromStdString(out["publicKey"].get<std::string>()));
        signature = QByteArray::fromBase64(QByteArray::fromStdString(out["signature"].get<std::string>()));
    }
};

// Builds a one-item feed; the length attribute is written as given, so a case can announce a size
// that differs from the bytes served.
QByteArray appcast(const QString& version, const QUrl& file, const QByteArray& signature, qint64 length) {
    QString item = QStringLiteral(R"(<item><title>Version %1</title><sparkle:version>%1</sparkle:version>)"
                                  R"(<enclosure url="%2" length="%3" type="application/octet-stream")")
                       .arg(version, file.toString(), QString::number(length));
    // An empty signature leaves the attribute out entirely, which is how the unsigned case is
    // produced.
    if (!signature.isEmpty()) item += QStringLiteral(R"( sparkle:edSignature="%1")").arg(QString::fromLatin1(signature.toBase64()));
    item += QStringLiteral("/></item>");
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>)"
                          R"(<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">)"
                          R"(<channel><title>Zentrel Trading</title>%1</channel></rss>)")
        .arg(item)
        .toUtf8();
}

struct UpdaterFixture : ::testing::Test {
    TempSupportFolder support;
    SignedRelease release;
    LocalHttpServer site;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();

    // Every updater claims to run 1.0.9 and trusts only the key from the signed release; with
    // allowLoopback false the plain-http address of the local server is not accepted.
    std::shared_ptr<AppcastUpdater> updater(bool allowLoopback = true) {
        AppcastUpdater::Dependencies deps;
        deps.currentVersion = QStringLiteral("1.0.9");
        deps.clock = clock;
        deps.publicKey = release.publicKey;
        deps.allowLoopbackHttp = allowLoopback;
        auto made = std::make_shared<AppcastUpdater>(std::move(deps));
        // The feed address is set and awaited here, so each test starts with a configured updater
        // and no request made yet.
        run(made->setFeedURL(site.url(QStringLiteral("/storage/appcast.xml"))));
        return made;
    }
    void serveFeed(const QByteArray& feed) { site.enqueue(ScriptedReply{200, {{"Content-Type", "application/xml"}}, feed}); }
    void serveFile(const QByteArray& file) {
        site.enqueue(ScriptedReply{200, {{"Content-Type", "application/octet-stream"}}, file});
    }
    // Queued replies answer requests in arrival order, so the feed must be queued before the file
    // it points to.
    void serve(const QByteArray& feed, const QByteArray& file) {
        serveFeed(feed);
        serveFile(file);
    }
};

}  // namespace

TEST_F(UpdaterFixture, AcceptsTheSignedFileAndRefusesItOnceAByteChanges) {
    auto checker = updater();
    const QUrl file = site.url(QStringLiteral("/downloads/setup-1.1.0.exe"));
    serve(appcast("1.1.0", file, release.signature, release.file.size()), release.file);
    // A check makes two requests: the feed first, then the announced file, which is downloaded so
    // its signature can be verified before it is reported available.
    const UpdateCheckOutcome accepted = run(checker->check());
    EXPECT_EQ(accepted.status, UpdateCheckStatus::available) << accepted.message.toStdString();
    ASSERT_TRUE(accepted.item);
    EXPECT_EQ(accepted.item->version, "1.1.0");
    ASSERT_EQ(site.received().size(), 2);
    EXPECT_EQ(site.received()[0].target, "/storage/appcast.xml");
    EXPECT_EQ(site.received()[1].target, "/downloads/setup-1.1.0.exe");

    QByteArray altered = release.file;
    // Changing one byte inside the padding keeps the size unchanged, so only the signature check
    // can reject it.
    altered[100] = 'y';
    serve(appcast("1.1.0", file, release.signature, altered.size()), altered);
    const UpdateCheckOutcome refused = run(checker->check());
    EXPECT_EQ(refused.status, UpdateCheckStatus::refused);
    EXPECT_EQ(refused.message, "The update's signature does not verify");
    EXPECT_TRUE(support.logText().contains(QStringLiteral("The update's signature does not verify")));
}

TEST_F(UpdaterFixture, RefusesWhatIsNotSignedOrNotOverASecureAddressWithoutDownloadingIt) {
    struct Case {
        const char* name;
        QByteArray feed;
        UpdateCheckStatus status;
        // One request means the feed was read and the item refused or judged without downloading;
        // two means the file was also fetched.
        int requests;  // made to the site
    };
    const QUrl file = site.url(QStringLiteral("/setup.exe"));
    const Case cases[] = {
        {"no signature", appcast("1.1.0", file, {}, release.file.size()), UpdateCheckStatus::refused, 1},
        {"plain http elsewhere", appcast("1.1.0", QUrl("http://example.com/setup.exe"), release.signature, 10),
         UpdateCheckStatus::refused, 1},
        {"larger than allowed", appcast("1.1.0", file, release.signature, AppcastUpdater::defaultMaxFileBytes + 1),
         UpdateCheckStatus::refused, 1},
        {"same version", appcast("1.0.9", file, release.signature, release.file.size()), UpdateCheckStatus::upToDate, 1},
        {"a higher patch number", appcast("1.0.10", file, release.signature, release.file.size()),
         UpdateCheckStatus::available, 2},
        {"not xml", QByteArray("<rss><channel><item>"), UpdateCheckStatus::failed, 1},
    };
    // A single updater serves all cases, so each case measures its requests as the difference from
    // the count before it.
    auto checker = updater();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = site.received().size();
        serveFeed(c.feed);
        // The file is queued only when a download is expected; an unused reply would otherwise
        // answer the next case's feed request.
        if (c.requests == 2) serveFile(release.file);
        EXPECT_EQ(run(checker->check()).status, c.status);
        EXPECT_EQ(site.received().size() - before, c.requests);
    }
}

TEST_F(UpdaterFixture, APlainHttpFeedIsRefusedUnlessLoopbackIsAllowed) {
    // The feed itself is plain http on loopback, and with loopback not allowed the check ends
    // before any request.
    auto checker = updater(false);
    const UpdateCheckOutcome outcome = run(checker->check());
    EXPECT_EQ(outcome.status, UpdateCheckStatus::refused);
    EXPECT_EQ(outcome.message, "The update feed is not an https address");
    EXPECT_TRUE(site.received().isEmpty());
}

// Asked again while a check is under way, the updater answers the last outcome, and keeps it.
TEST_F(UpdaterFixture, ChecksAskedDuringACheckAnswerTheLastOutcomeEachTime) {
    auto checker = updater();
    const QUrl file = site.url(QStringLiteral("/downloads/setup-1.1.0.exe"));
    serve(appcast("1.1.0", file, release.signature, release.file.size()), release.file);
    ASSERT_EQ(run(checker->check()).status, UpdateCheckStatus::available);

    ScriptedReply stalled;
    stalled.kind = ScriptedReply::Kind::raw;
    // The raw reply promises 1000 bytes of body but sends only a few and keeps the connection
    // open, so the third check stays in progress.
    stalled.body = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n<?xml";
    stalled.keepOpen = true;
    site.enqueue(stalled);
    auto underWay = startTask(checker->check());
    // Three requests means the third check has sent its feed request and is now waiting on the
    // stalled body.
    ASSERT_TRUE(pumpUntil([&] { return site.received().size() == 3; }));
    for (int i = 0; i < 2; ++i) {
        const UpdateCheckOutcome again = run(checker->check());
        EXPECT_EQ(again.status, UpdateCheckStatus::available);
        ASSERT_TRUE(again.item) << i;
        EXPECT_EQ(again.item->version, "1.1.0");
    }
    // The check still in progress has not replaced the stored outcome, so the earlier available
    // item is kept.
    ASSERT_TRUE(checker->lastOutcome().item);

    // Once the stalled peer hangs up, the check under way ends as a failure.
    site.closeOpenConnections();
    ASSERT_TRUE(pumpUntil([&] { return underWay->done; }));
    EXPECT_EQ(underWay->get().status, UpdateCheckStatus::failed);
}

TEST_F(UpdaterFixture, ChecksAgainOnItsHourlySchedule) {
    auto checker = updater();
    run(checker->setScheduledCheckInterval(3600));
    // The feed offers 1.0.0, older than 1.0.9, so the scheduled check ends up to date after
    // fetching only the feed.
    serveFeed(appcast("1.0.0", site.url(QStringLiteral("/old.exe")), release.signature, 1));
    clock->advance(3599s);
    EXPECT_TRUE(site.received().isEmpty());
    clock->advance(1s);
    ASSERT_TRUE(pumpUntil([&] { return checker->lastOutcome().status == UpdateCheckStatus::upToDate; }));
    // After the check the clock holds the next one an hour ahead, reported in milliseconds: 3600 *
    // 1000.
    EXPECT_EQ(clock->nextDueIn(), 3600 * 1000);
}

TEST(Appcast, VersionsCompareNumericallyPartByPart) {
    struct Case {
        const char* left;
        const char* right;
        int order;
    };
    // Parts compare as numbers, so 1.10 is above 1.9 and 10 above 9.9.9; missing parts count as
    // zero, so 1.2 equals 1.2.0.
    const Case cases[] = {{"1.10", "1.9", 1}, {"1.2", "1.2.0", 0}, {"0.1.0", "0.1.1", -1},
                          {"2.0.0-beta", "2.0.0", 1}, {"10", "9.9.9", 1}, {"1.0", "1.0", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.left) + " vs " + c.right);
        EXPECT_EQ(compareVersions(QString::fromLatin1(c.left), QString::fromLatin1(c.right)), c.order);
        // Each pair is also checked reversed, so the comparison must give the negated order.
        EXPECT_EQ(compareVersions(QString::fromLatin1(c.right), QString::fromLatin1(c.left)), -c.order);
    }
}

TEST(Appcast, TheNewestReleaseWinsAndItemsWithoutAFileAreSkipped) {
    const QByteArray feed = R"(<rss xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel>
        <item><title>Old</title><enclosure url="https://zentrel.example/1.0.exe" sparkle:version="1.0.0"/></item>
        <item><title>New</title><sparkle:version>1.3.0</sparkle:version>
              <enclosure url="https://zentrel.example/1.3.exe" length="12" sparkle:edSignature="AAEC"/></item>
        <item><title>No file</title><sparkle:version>9.0.0</sparkle:version></item>
        <item><title>Middle</title><enclosure url="https://zentrel.example/1.2.exe" sparkle:version="1.2.0"/></item>
    </channel></rss>)";
    // The item without an enclosure is dropped, leaving three items in feed order; the version
    // comes either from the element or from the enclosure attribute.
    const std::vector<AppcastItem> items = parseAppcast(feed);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].version, "1.0.0");
    // Above 1.1, both 1.2.0 and 1.3.0 qualify and the higher one wins regardless of its position
    // in the feed.
    const std::optional<AppcastItem> newest = newestUpdate(items, QStringLiteral("1.1"));
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->title, "New");
    EXPECT_EQ(newest->url, QUrl("https://zentrel.example/1.3.exe"));
    EXPECT_EQ(newest->length, 12);
    // The signature attribute is base64-decoded into bytes, as the hex comparison shows.
    EXPECT_EQ(newest->edSignature, QByteArray::fromHex("000102"));
    // Nothing is newer than 1.3.0 among items that have a file, so no update is returned.
    EXPECT_FALSE(newestUpdate(items, QStringLiteral("1.3.0")));
}

namespace {

// Records how the update check drives the updater.
class RecordingUpdater final : public UpdaterProxy {
public:
    QStringList calls;
    BroadcastStream<UpdaterEvent> updates;
    BroadcastStream<UpdaterEvent>& events() override {
        calls << QStringLiteral("listener");
        return updates;
    }
    QCoro::Task<void> setFeedURL(QUrl url) override {
        calls << QStringLiteral("feed ") + url.toString();
        co_return;
    }
    QCoro::Task<void> setScheduledCheckInterval(int seconds) override {
        calls << QStringLiteral("interval %1").arg(seconds);
        co_return;
    }
    QCoro::Task<void> checkForUpdates(bool inBackground) override {
        calls << QStringLiteral("check background=%1").arg(inBackground);
        co_return;
    }
};

}  // namespace

TEST(AutoUpdateService, ChecksTheVendorSitesFeedHourlyAndNothingWithoutASite) {
    auto recorder = std::make_shared<RecordingUpdater>();
    run(AutoUpdateService({recorder, QUrl("https://zentrel.example/")}).autoUpdate());
    // The listener is attached first, then the feed path is appended to the site address, then the
    // hourly interval is set and a background check started.
    EXPECT_EQ(recorder->calls, (QStringList{"listener", "feed https://zentrel.example/storage/appcast.xml",
                                            "interval 3600", "check background=1"}));

    recorder->calls.clear();
    // Without a site, or with a site whose scheme is not http or https, the service calls nothing
    // on the updater, not even the listener.
    run(AutoUpdateService({recorder, std::nullopt}).autoUpdate());
    run(AutoUpdateService({recorder, QUrl("ftp://zentrel.example")}).autoUpdate());
    EXPECT_TRUE(recorder->calls.isEmpty());
}
