#include <gtest/gtest.h>

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "core/async/Completer.h"
#include "core/http/DefaultHttpClient.h"
#include "pages/marketing/MarketingWPWidget.h"
#include "presentation/PresentationFakes.h"
#include "services/marketing/MarketingService.h"
#include "services/settings/SettingsStore.h"
#include "support/AsyncTestSupport.h"
#include "support/FakeClock.h"
#include "support/LocalHttpServer.h"
#include "support/TestSupport.h"

using namespace zt;
using namespace zt::test;

namespace {

// An HTTP client whose answer the test gives when it likes.
class DeferredHttpClient final : public HttpClient {
public:
    // Records the URL, then suspends until the test completes the reply, so the load stays pending
    // until reply.complete is called.
    QCoro::Task<HttpResponse> send(HttpRequest request) override {
        requests.append(request.url);
        co_return co_await reply.future();
    }
    QList<QUrl> requests;
    // A single completer, so each client instance answers exactly one request.
    Completer<HttpResponse> reply;
};

// The post's page as the web view would hold it: its link and its call-to-action handler.
class PostViewStandIn final : public QLabel {
public:
    // Keeps what the popup hands to its post view so tests can read the link and invoke the action
    // as the page itself would.
    PostViewStandIn(QString link, MarketingPostAction onAction)
        : QLabel(QStringLiteral("S'inscrire gratuitement")), link(std::move(link)), onAction(std::move(onAction)) {
        setAlignment(Qt::AlignCenter);
        setStyleSheet(QStringLiteral("background: white; color: #222;"));
    }
    QString link;
    MarketingPostAction onAction;
};

class MarketingWPWidgetFixture : public ::testing::Test {
protected:
    TempSupportFolder support;
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath(QStringLiteral("settings.ini"))};
    LocalHttpServer site;
    std::vector<QString> routes;
    // The route handler stores each route the service navigates to, which lets tests check what an
    // executed action did.
    MarketingService marketing{{settings, std::make_shared<FakeClock>(), {},
                                [this](QObject*, const QString& route) { routes.push_back(route); }}};
    std::unique_ptr<ScopedWindow> window;
    // A QPointer turns null once the popup is deleted, so `!popup` tells a test the popup has been
    // removed.
    QPointer<MarketingWPWidget> popup;
    int closes = 0;

    MarketingPostServices services(std::shared_ptr<HttpClient> http = std::make_shared<DefaultHttpClient>()) {
        MarketingPostServices posts;
        posts.http = std::move(http);
        posts.makePostView = [](const QString& link, MarketingPostAction onAction) -> QWidget* {
            return new PostViewStandIn(link, std::move(onAction));
        };
        posts.onAction = [this](const QString& action, QWidget* context, const QMap<QString, QString>& properties) {
            marketing.executeAction(action, context, properties);
        };
        return posts;
    }
    MarketingCampaignPtr campaign(const QString& slug = QStringLiteral("app-marketing-register-sidebar")) {
        const QDateTime now = QDateTime::currentDateTime();
        return std::make_shared<MarketingWPCampaign>(QStringLiteral("c"), TargetingCriteria{}, now, now, slug);
    }
    // The popup in a side-bar-wide window, shown (which starts its load).
    void show(MarketingPostServices posts, MarketingCampaignPtr shown = nullptr, bool dark = true,
              const AppLocalizations& texts = AppLocalizations::english()) {
        window = std::make_unique<ScopedWindow>(dark, texts);
        // Counts the close and defers deletion; the null check covers a popup that is already
        // gone.
        popup = new MarketingWPWidget(shown ? shown : campaign(), site.url(QString()), [this] {
            ++closes;
            if (popup) popup->deleteLater();
        }, std::move(posts));
        window->scope->setContent(popup);
        // 240 wide matches the side bar; the height is the popup's own panel height.
        window->scope->resize(240, MarketingWPWidget::panelHeight);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window->scope));
    }
    // Returns whether loading ended or the popup went away, after a further pump whose condition
    // never holds so that pending posted events still run.
    bool settled() {
        const bool done = pumpUntil([&] { return !popup || !popup->isLoading(); });
        pumpUntil([] { return false; }, 30);
        return done;
    }
    PostViewStandIn* post() const { return popup ? dynamic_cast<PostViewStandIn*>(popup->postView()) : nullptr; }
    // Gives links on the local site that differ only in scheme, used to tell accepted https links
    // from rejected http ones.
    QString onSite(const char* scheme, const char* path = "/register/") const {
        QUrl url = site.url(QLatin1String(path));
        url.setScheme(QLatin1String(scheme));
        return url.toString();
    }
};

TEST_F(MarketingWPWidgetFixture, AsksThePostsRouteWithTheSlugQueryEncoded) {
    show(services(), campaign(QStringLiteral("a b&c+d")));
    ASSERT_TRUE(settled());
    ASSERT_EQ(site.received().size(), 1);
    EXPECT_EQ(site.received().first().method, "GET");
    // The slug "a b&c+d" must reach the server as a%20b%26c%2Bd: space, ampersand and plus are all
    // percent-encoded so they cannot split or alter the query.
    EXPECT_EQ(site.received().first().target, "/wp-json/wp/v2/posts?slug=a%20b%26c%2Bd");
}

TEST_F(MarketingWPWidgetFixture, AnOnHostHttpsLinkIsShownAndItsRegisterButtonOpensTheSignInPage) {
    const QString link = onSite("https");
    site.enqueue({200, {{"Content-Type", "application/json"}},
                  QByteArray("[{\"id\":7,\"link\":\"") + link.toUtf8() + "\"},{\"link\":\"https://other/\"}]"});
    show(services());
    ASSERT_TRUE(settled());
    ASSERT_TRUE(post());
    EXPECT_EQ(popup->link(), link);
    EXPECT_EQ(post()->link, link);
    EXPECT_TRUE(popup->closeButton()->isVisible());
    // An unknown action opens no route; cta_register opens /account/login, and neither action
    // closes the popup.
    post()->onAction(QStringLiteral("cta_subscribe"), {});
    EXPECT_TRUE(routes.empty());
    post()->onAction(QStringLiteral("cta_register"), {{QStringLiteral("plan"), QStringLiteral("free")}});
    EXPECT_EQ(routes, std::vector<QString>{QStringLiteral("/account/login")});
    EXPECT_EQ(closes, 0);
}

TEST_F(MarketingWPWidgetFixture, AnAnswerWithoutAShowableLinkLeavesAnEmptyPanelWithItsCloseButton) {
    struct Case {
        const char* name;
        int status;
        QByteArray body;
    };
    const QList<Case> cases{
        {"no post", 200, "[]"},
        {"not found", 404, R"({"code":"rest_no_route"})"},
        {"off the site", 200, R"([{"link":"https://elsewhere.example/register/"}])"},
        {"plain http", 200, QByteArray("[{\"link\":\"") + onSite("http").toUtf8() + "\"}]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        site.enqueue({c.status, {}, c.body});
        show(services());
        ASSERT_TRUE(settled());
        ASSERT_TRUE(popup);
        EXPECT_TRUE(popup->link().isEmpty());
        EXPECT_FALSE(popup->postView());
        EXPECT_TRUE(popup->closeButton()->isVisible());
        EXPECT_EQ(closes, 0);
    }
}

TEST_F(MarketingWPWidgetFixture, AnAnswerThatDoesNotReadOrNoAnswerRemovesThePopup) {
    struct Case {
        const char* name;
        QByteArray body;
    };
    for (const Case& c : {Case{"not JSON", "<html>"}, Case{"not a list", R"({"link":"x"})"},
                          Case{"no link", R"([{"id":1}])"}, Case{"link not a text", R"([{"link":7}])"}}) {
        SCOPED_TRACE(c.name);
        // The close count is reset for each case because the callback keeps adding to it.
        closes = 0;
        site.enqueue({200, {}, c.body});
        show(services());
        ASSERT_TRUE(pumpUntil([&] { return closes == 1 && !popup; }));
    }
    closes = 0;
    window = std::make_unique<ScopedWindow>(true, AppLocalizations::english());
    // Built by hand because show() always uses the local site's URL; this base points at a
    // loopback port with no server, so the request fails and the popup must close and log the
    // failure.
    popup = new MarketingWPWidget(campaign(), QUrl(QStringLiteral("http://127.0.0.1:9")), [this] {
        ++closes;
        if (popup) popup->deleteLater();
    }, services());
    window->scope->setContent(popup);
    window->show();
    ASSERT_TRUE(pumpUntil([&] { return closes == 1; }));
    EXPECT_TRUE(support.logText().contains(QStringLiteral("Unable to load the campaign's post")));
}

TEST_F(MarketingWPWidgetFixture, ACloseWhileLoadingRemovesThePopupAtOnceAndTheLateAnswerChangesNothing) {
    auto http = std::make_shared<DeferredHttpClient>();
    show(services(http));
    ASSERT_TRUE(pumpUntil([&] { return http->requests.size() == 1; }));
    EXPECT_TRUE(popup->isLoading());
    QTest::mouseClick(popup->closeButton(), Qt::LeftButton);
    EXPECT_EQ(closes, 1);
    // Runs the deferred deletion queued by the close callback, so the popup is destroyed before
    // the late answer arrives.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(popup);
    // The answer arrives after the popup is gone; the close count must stay at one and nothing may
    // be logged about a completion outliving its owner.
    http->reply.complete({200, {}, QByteArray("[{\"link\":\"") + onSite("https").toUtf8() + "\"}]"});
    pumpUntil([] { return false; }, 50);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(support.logText().contains(QStringLiteral("after its owner")));
}

TEST_F(MarketingWPWidgetFixture, ThePopupInEachLookAndLanguage) {
    for (bool dark : {true, false}) {
        for (const AppLocalizations* texts : {&AppLocalizations::english(), &AppLocalizations::french()}) {
            site.enqueue({200, {}, QByteArray("[{\"link\":\"") + onSite("https").toUtf8() + "\"}]"});
            show(services(), nullptr, dark, *texts);
            ASSERT_TRUE(settled());
            ASSERT_TRUE(post());
            QTest::qWait(350);  // the fade-in
            const QImage shot = window->scope->grab().toImage();
            shot.save(screenshotFolder() + QStringLiteral("/marketing_popup_%1_%2.png")
                                               .arg(dark ? "dark" : "light", texts->languageCode()));
            // The close button, 10 from the area's top and right edges, over the post: red at its centre.
            const QRect button = popup->closeButton()->geometry();
            // QRect::right() is inclusive, hence the extra minus one: with a width of 240 the
            // button's right edge is 240 − margin − 11.
            EXPECT_EQ(button.right(), popup->width() - MarketingWPWidget::margin - 10 - 1);
            EXPECT_EQ(button.top(), MarketingWPWidget::margin + 10);
            // The screenshot is of the scope, so the button's centre is mapped from popup
            // coordinates into the scope's.
            const QColor centre = shot.pixelColor(popup->mapTo(window->scope, button.center()));
            EXPECT_GT(centre.red(), 150);
            EXPECT_LT(centre.green(), 120);
            // The stand-in's words fit.
            EXPECT_GE(post()->width(), post()->sizeHint().width());
        }
    }
}

}  // namespace
