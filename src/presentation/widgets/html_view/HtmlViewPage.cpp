/*
 * Keeps an HtmlView's page on the origin of its link. Links and user-opened windows that lead
 * elsewhere go to the external opener.
 */
#include "presentation/widgets/html_view/HtmlViewPage.h"

#include "core/log/LogService.h"

#include <QWebEngineNewWindowRequest>

namespace zt {

// Scheme and host are compared without case. Ports are compared with -1 for none, so an address
// that states the default port and one that leaves it out count as different.
bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(-1) == b.port(-1);
}

HtmlViewPage::HtmlViewPage(QUrl origin, std::function<void(const QUrl&)> openExternally, QObject* parent)
    : QWebEnginePage(parent), origin_(std::move(origin)), openExternally_(std::move(openExternally)) {
    connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
        // New windows that the user did not open get no handling here.
        if (request.isUserInitiated()) openOutside(request.requestedUrl());
    });
}

bool HtmlViewPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    // Frames inside the page load what they load; they never reach the host handler.
    if (!isMainFrame || sameOrigin(url, origin_)) return true;
    // Other navigations to another origin, redirects among them, are only refused.
    if (type == NavigationTypeLinkClicked || type == NavigationTypeFormSubmitted) openOutside(url);
    return false;
}

void HtmlViewPage::openOutside(const QUrl& url) {
    // Only web addresses leave the view; other schemes are refused.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) return;
    try {
        // An opener that throws is logged, so the navigation callback still returns normally.
        if (openExternally_) openExternally_(url);
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("Opening a link of the HTML view"));
    }
}

}  // namespace zt
