/*
 * Tests the HTML view from createHtmlView against two local HTTP servers on different ports, so
 * they count as two origins. It checks which links are allowed, how data-action buttons reach the
 * handler, the font sizes and overflow the view's scripts impose, and that scrolling stays
 * blocked. It also checks that a frame or link of the other origin never reaches the host channel
 * or loads inside the view, and that empty or plain http addresses load nothing. PageServer maps
 * paths to pages or redirects and records every requested path. CardView builds the view with
 * loopback http allowed and waits for the first pageLoaded. Its eval pumps events until the
 * script's result callback fires.
 */
#include "presentation/widgets/html_view/HtmlViewFactory.h"
#include "presentation/widgets/html_view/HtmlViewScripts.h"
#include "support/AsyncTestSupport.h"
#include "support/LocalHttpServer.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace zt;
using namespace zt::test;

namespace {

// Serves HTML pages by path on 127.0.0.1; other paths get 404.
class PageServer {
public:
    PageServer() {
        // Every request path is recorded before a reply is chosen; a redirect wins over a page
        // with the same path, and unknown paths get 404 with the body "missing".
        server_.onRequest = [this](const ReceivedRequest& request) {
            const QString path = QString::fromUtf8(request.target);
            paths.append(path);
            ScriptedReply reply;
            if (redirects_.contains(path)) {
                reply.status = 302;
                reply.headers = {{"Location", redirects_.value(path).toUtf8()}};
                reply.body = {};
            } else if (pages_.contains(path)) {
                reply.headers = {{"Content-Type", "text/html; charset=utf-8"}};
                reply.body = pages_.value(path).toUtf8();
            } else {
                reply.status = 404;
                reply.body = "missing";
            }
            server_.enqueue(reply);
        };
    }
    void page(const QString& path, const QString& html) { pages_.insert(path, html); }
    void redirect(const QString& path, const QString& location) { redirects_.insert(path, location); }
    QString url(const QString& path) const { return server_.url(path).toString(); }

    QStringList paths;

private:
    LocalHttpServer server_;
    QMap<QString, QString> pages_;
    QMap<QString, QString> redirects_;
};

struct Action {
    QString action;
    QMap<QString, QString> properties;
};

// %1 and %2 are filled with the other server's /other and /frame addresses; the 4000 px block
// makes the page far taller than the view for the scroll test.
const char* cardPage = R"HTML(<!doctype html>
<html><head><title>Card</title><style>body { font-family: sans-serif; background: #f4f1ff; }</style></head>
<body>
<h1 id="h1">Trade with a plan</h1>
<p id="p">Every trade analysed: fees, drawdown, win rate.</p>
<button id="signup" data-action="signup" data-source="x">Sign up</button>
<button id="plain" data-source="z">No action</button>
<button id="open" data-action="open" data-campaign-id="c7" data-source="y"><span class="elementor-button-text" id="ebt">Open</span></button>
<div class="elementor-heading-title" id="eh">Elementor title</div>
<h2 id="h2">Journal</h2><h3 id="h3">Metrics</h3>
<h4 id="h4">Four</h4><h5 id="h5">Five</h5><h6 id="h6">Six</h6>
<span id="span">span</span><div id="div">div</div><a id="a" href="#">anchor</a>
<ul><li id="li">item</li></ul><table><tr><td id="td">cell</td></tr></table>
<a id="away" href="%1">Elsewhere</a><a id="moved" href="/moved">Moved</a>
<iframe id="frame" src="%2" width="60" height="20"></iframe>
<div style="height: 4000px">tall content</div>
</body></html>)HTML";

// The page of the other origin, shown in a frame: it tries to call the host through the channel.
const char* framePage = R"HTML(<!doctype html><html><body><script>
  document.title = typeof qt;
  try {
    qt.webChannelTransport.send(JSON.stringify({type: 6, object: 'ztHost', method: 'ctaClicked',
                                                args: ['intruder', {}], id: 1}));
  } catch (e) {}
  try {
    parent.qt.webChannelTransport.send('{}');
  } catch (e) {}
</script>frame</body></html>)HTML";

// A view of the card page with recorded actions and external openings.
struct CardView {
    CardView() {
        // The card and the /moved redirect live on `server`, while the frame and the link target
        // live on `other`, so /moved points across origins.
        server.page("/card", QString::fromUtf8(cardPage).arg(other.url("/other"), other.url("/frame")));
        other.page("/frame", QString::fromUtf8(framePage));
        other.page("/other", QStringLiteral("<html><body>other</body></html>"));
        server.redirect("/moved", other.url("/other"));
        view.reset(createHtmlView(
            [this](const QString& action, const QMap<QString, QString>& properties) {
                actions.push_back({action, properties});
            },
            server.url("/card"),
            {.allowLoopbackHttp = true, .openExternally = [this](const QUrl& url) { opened.append(url); }}));
        QObject::connect(view.get(), &HtmlView::pageLoaded, [this](bool ok) { loads.append(ok); });
        view->resize(360, 240);
        view->show();
        // Waits up to 60 s for the first pageLoaded; the constructor reports a failure but still
        // returns, and the test's own assertion on loads then fails.
        EXPECT_TRUE(pumpUntil([this] { return !loads.isEmpty(); }, 60000)) << "the page did not load";
    }
    QWebEnginePage* page() const { return view->webView()->page(); }

    // Runs script text in the page's own world and gives its value.
    QVariant eval(const QString& script) const {
        // The result lives in a shared_ptr held by the callback, so a callback that fires after a
        // timed-out wait still writes into live storage; on timeout an invalid QVariant is
        // returned.
        auto result = std::make_shared<std::optional<QVariant>>();
        page()->runJavaScript(script, QWebEngineScript::MainWorld, [result](const QVariant& v) { *result = v; });
        EXPECT_TRUE(pumpUntil([result] { return result->has_value(); }, 20000)) << script.toStdString();
        return result->value_or(QVariant());
    }
    // The trailing "true" gives the script a value, so eval's wait for the callback ends instead
    // of timing out.
    void click(const QString& id) const { eval(QStringLiteral("document.getElementById('%1').click(); true").arg(id)); }
    bool waitForActions(size_t count) {
        // Returns once at least `count` actions arrived; tests check an exact count separately.
        return pumpUntil([this, count] { return actions.size() >= count; }, 20000);
    }

    PageServer server;
    PageServer other;
    std::unique_ptr<HtmlView> view;
    std::vector<Action> actions;
    QList<QUrl> opened;
    QList<bool> loads;
};

}  // namespace

TEST(HtmlView, LinksLoadOnlyOverHttps) {
    const HtmlViewOptions strict;
    const HtmlViewOptions loopback{.allowLoopbackHttp = true};
    struct Case {
        const char* link;
        bool strict, loopback;
    };
    for (const Case& c : {Case{"https://example.com/post", true, true}, Case{"http://example.com/post", false, false},
                          Case{"http://127.0.0.1:8080/x", false, true}, Case{"http://localhost/x", false, true},
                          Case{"file:///etc/passwd", false, false}, Case{"javascript:alert(1)", false, false},
                          Case{"ftp://127.0.0.1/x", false, false}, Case{"", false, false}}) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(HtmlView::isAllowedLink(QUrl(QString::fromUtf8(c.link)), strict), c.strict);
        EXPECT_EQ(HtmlView::isAllowedLink(QUrl(QString::fromUtf8(c.link)), loopback), c.loopback);
    }
    EXPECT_EQ(HtmlViewScripts::fontSizes().size(), 10u);
}

TEST(HtmlView, ActionButtonsCallTheHandlerWithTheirDataAttributes) {
    CardView card;
    ASSERT_EQ(card.loads, QList<bool>{true});
    card.click("signup");
    ASSERT_TRUE(card.waitForActions(1));
    EXPECT_EQ(card.actions[0].action, QStringLiteral("signup"));
    // data-action gives the action name and every other data- attribute becomes a property without
    // the prefix, so signup yields only {source: x}.
    EXPECT_EQ(card.actions[0].properties, (QMap<QString, QString>{{"source", "x"}}));

    // Every other "data-" attribute, without the prefix.
    card.click("open");
    ASSERT_TRUE(card.waitForActions(2));
    EXPECT_EQ(card.actions[1].action, QStringLiteral("open"));
    EXPECT_EQ(card.actions[1].properties, (QMap<QString, QString>{{"campaign-id", "c7"}, {"source", "y"}}));

    // A button without the attribute and one added after the load call nothing.
    card.click("plain");
    card.eval(QStringLiteral("var b = document.createElement('button'); b.id = 'late';"
                             "b.setAttribute('data-action', 'late'); document.body.appendChild(b); true"));
    card.click("late");
    card.click("signup");
    ASSERT_TRUE(card.waitForActions(3));
    EXPECT_EQ(card.actions.size(), 3u);
    EXPECT_EQ(card.actions[2].action, QStringLiteral("signup"));
}

TEST(HtmlView, LayoutFitsThePanel) {
    CardView card;
    // The scripts ran once the channel answers.
    card.click("signup");
    ASSERT_TRUE(card.waitForActions(1));
    const QStringList ids = {"h1", "h2", "h3", "h4", "h5", "h6", "p", "span", "div", "a", "li", "td", "signup", "eh", "ebt"};
    // Expected sizes match the ids by index: h1 18px down to h6 12px, the elementor heading 14px,
    // and text elements, the button and the elementor button text 10px.
    const QStringList sizes = {"18px", "16px", "14px", "12px", "11px", "12px", "10px", "10px",
                               "10px", "10px", "10px", "10px", "10px", "14px", "10px"};
    for (int i = 0; i < ids.size(); ++i)
        EXPECT_EQ(card.eval(QStringLiteral("getComputedStyle(document.getElementById('%1')).fontSize").arg(ids[i])).toString(),
                  sizes[i])
            << ids[i].toStdString();
    EXPECT_EQ(card.eval("getComputedStyle(document.getElementById('h1')).marginTop").toString(), QStringLiteral("0px"));
    EXPECT_EQ(card.eval("getComputedStyle(document.getElementById('p')).marginBottom").toString(), QStringLiteral("5px"));
    EXPECT_EQ(card.eval("getComputedStyle(document.documentElement).overflow").toString(), QStringLiteral("hidden"));
    EXPECT_EQ(card.eval("getComputedStyle(document.body).overflow").toString(), QStringLiteral("hidden"));
    EXPECT_EQ(card.eval("getComputedStyle(document.body).marginTop").toString(), QStringLiteral("0px"));

    // The page does not scroll, though it is far taller than the view.
    EXPECT_GT(card.eval("document.body.scrollHeight").toInt(), 1000);
    // The focus proxy is the widget that receives input. Five wheel events of -240 each, then End
    // and PageDown, are sent to it, and after 300 ms scrollY must still be 0.
    QWidget* surface = card.view->webView()->focusProxy();
    ASSERT_TRUE(surface);
    for (int i = 0; i < 5; ++i) {
        QWheelEvent wheel(QPointF(100, 100), surface->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -240),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(surface, &wheel);
    }
    QTest::keyClick(surface, Qt::Key_End);
    QTest::keyClick(surface, Qt::Key_PageDown);
    QTest::qWait(300);
    EXPECT_EQ(card.eval("window.scrollY").toInt(), 0);

    const QImage shot = card.view->grab().toImage();
    // This screenshot goes to a "screenshots" folder under the current directory, created if
    // absent, not to screenshotFolder().
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(folder + QStringLiteral("/html_view_card.png")));
}

TEST(HtmlView, OtherOriginsStayOutside) {
    CardView card;
    card.click("signup");
    ASSERT_TRUE(card.waitForActions(1));
    // The page's own scripts do not see the channel; the frame of the other origin loaded but
    // reached nothing.
    EXPECT_EQ(card.eval("typeof qt").toString(), QStringLiteral("undefined"));
    // Waiting for the /frame request makes the next check run after the frame was fetched; a
    // cross-origin frame's contentDocument is null to its parent.
    ASSERT_TRUE(pumpUntil([&] { return card.other.paths.contains("/frame"); }, 20000));
    EXPECT_EQ(card.eval("document.getElementById('frame').contentDocument === null").toBool(), true);

    // A link to the other origin opens in the external browser; the view stays on its page.
    card.click("away");
    ASSERT_TRUE(pumpUntil([&] { return !card.opened.isEmpty(); }, 20000));
    EXPECT_EQ(card.opened, QList<QUrl>{QUrl(card.other.url("/other"))});
    EXPECT_FALSE(card.other.paths.contains("/other"));
    EXPECT_EQ(card.page()->url(), QUrl(card.server.url("/card")));

    // A redirect elsewhere is refused and opens nothing.
    card.click("moved");
    // The /moved request reaches the card server, but its cross-origin redirect is neither
    // followed nor opened; the 300 ms wait gives a late opening time to appear.
    ASSERT_TRUE(pumpUntil([&] { return card.server.paths.contains("/moved"); }, 20000));
    QTest::qWait(300);
    EXPECT_EQ(card.opened.size(), 1);
    EXPECT_FALSE(card.other.paths.contains("/other"));

    // Other schemes never leave the view.
    card.eval(QStringLiteral("location.href = 'file:///etc/hostname'; true"));
    QTest::qWait(200);
    EXPECT_EQ(card.opened.size(), 1);
    card.click("signup");
    ASSERT_TRUE(card.waitForActions(2));
    for (const Action& action : card.actions) EXPECT_EQ(action.action, QStringLiteral("signup"));
}

TEST(HtmlView, EmptyOrRefusedLinksShowAnEmptyView) {
    TempSupportFolder support;
    PageServer server;
    server.page("/card", QStringLiteral("<button data-action='x'>x</button>"));
    int calls = 0;
    auto handler = [&calls](const QString&, const QMap<QString, QString>&) { ++calls; };
    // An empty address and a plain http one without allowLoopbackHttp both stay empty; the server
    // sees no request and the refusal is logged.
    std::unique_ptr<HtmlView> empty(createHtmlView(handler, QString()));
    std::unique_ptr<HtmlView> insecure(createHtmlView(handler, server.url("/card")));
    empty->show();
    insecure->show();
    QTest::qWait(500);
    EXPECT_TRUE(empty->webView()->url().isEmpty());
    EXPECT_TRUE(server.paths.isEmpty());
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(support.logText().contains(QStringLiteral("The HTML view loads https addresses only")));
}
