/*
 * Builds the web view of one link and connects its action buttons to the application. The
 * constructor sets up the page and registers a host object on a web channel in the application
 * script world. It loads the link only when isAllowedLink accepts it. When a load finishes on the
 * link's origin, the layout script runs, then the channel library together with the actions
 * script. After that, a button click reaches handleAction through the host object, which checks
 * the origin again before calling the handler.
 */
#include "presentation/widgets/html_view/HtmlView.h"

#include "core/log/LogService.h"
#include "presentation/widgets/html_view/HtmlViewPage.h"
#include "presentation/widgets/html_view/HtmlViewScripts.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <unistd.h>

namespace zt {

namespace {

// The object the page's scripts call through the channel.
class HtmlViewHost : public QObject {
    Q_OBJECT
public:
    // Parented to the view and registered on the channel; its invokable method is what the page's
    // actions script calls as ctaClicked.
    explicit HtmlViewHost(HtmlView* view) : QObject(view), view_(view) {}

    Q_INVOKABLE void ctaClicked(const QString& action, const QVariantMap& properties) {
        view_->handleAction(action, properties);
    }

private:
    HtmlView* view_;
};

// The channel's client library, read from Qt's resources; empty when it cannot be read.
QString channelLibrary() {
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// Compares the host text exactly, so only these three spellings count as loopback.
bool isLoopback(const QString& host) {
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1");
}

}  // namespace

HtmlView::HtmlView(HtmlViewActionHandler onAction, const QString& link, HtmlViewOptions options, QWidget* parent)
    : QWidget(parent), onAction_(std::move(onAction)), link_(link), options_(std::move(options)) {
    // When the caller gives no opener, links go to the desktop's URL handler.
    if (!options_.openExternally) options_.openExternally = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new QWebEngineView(this);
    // The page is a child of the view, so deleting the view also deletes the page.
    page_ = new HtmlViewPage(QUrl(link_), options_.openExternally, view_);
    view_->setPage(page_);
    layout->addWidget(view_);

    // The channel lives in the view's own script world: the page's scripts cannot reach it.
    channel_ = new QWebChannel(this);
    channel_->registerObject(QString::fromLatin1(HtmlViewScripts::hostObjectName), new HtmlViewHost(this));
    page_->setWebChannel(channel_, QWebEngineScript::ApplicationWorld);
    connect(page_, &QWebEnginePage::loadFinished, this, &HtmlView::onLoadFinished);

    // An empty link leaves a blank view and logs nothing. A link that is not allowed is logged and
    // not loaded.
    if (link_.isEmpty()) return;
    const QUrl url(link_);
    if (!isAllowedLink(url, options_)) {
        LogService::error(QStringLiteral("The HTML view loads https addresses only: ") + url.toDisplayString());
        return;
    }
    page_->load(url);
}

HtmlView::~HtmlView() {
    // The page goes before the view and channel it uses.
    disconnect(page_, nullptr, this, nullptr);
    delete view_;
}

bool HtmlView::isAllowedLink(const QUrl& url, const HtmlViewOptions& options) {
    // Needs a valid address with a host. https always passes. http passes only with
    // allowLoopbackHttp and a loopback host, so http on any other host, or on localhost without
    // the option, is refused.
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    return options.allowLoopbackHttp && scheme == QLatin1String("http") && isLoopback(url.host());
}

void HtmlView::prepareEnvironment() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

void HtmlView::onLoadFinished(bool ok) {
    // After a navigation to another origin, no scripts run and the page gets no access to the
    // channel.
    if (ok && sameOrigin(page_->url(), QUrl(link_))) {
        // Read once per process. It goes before the actions script so that QWebChannel exists in
        // the application world when that script runs.
        static const QString library = channelLibrary();
        page_->runJavaScript(HtmlViewScripts::layoutScript(), QWebEngineScript::ApplicationWorld);
        page_->runJavaScript(library + QLatin1Char('\n') + HtmlViewScripts::actionsScript(),
                             QWebEngineScript::ApplicationWorld);
    }
    emit pageLoaded(ok);
}

void HtmlView::handleAction(const QString& action, const QVariantMap& properties) {
    // Only the page of the link's own origin is answered.
    if (!sameOrigin(page_->url(), QUrl(link_))) return;
    QMap<QString, QString> texts;
    // Each property value is turned into text, so the handler only ever sees strings.
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) texts.insert(it.key(), it.value().toString());
    // An exception from the handler is logged here and does not travel back into Qt's event
    // handling.
    try {
        if (onAction_) onAction_(action, texts);
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("HTML view action ") + action);
    }
}

}  // namespace zt

#include "HtmlView.moc"
