#pragma once

#include <QUrl>
#include <QWebEnginePage>
#include <functional>

namespace zt {

// Whether two addresses share scheme, host and port.
bool sameOrigin(const QUrl& a, const QUrl& b);

// The page of an HtmlView: the main frame stays on the origin of the view's link. A link or a
// form leading to another origin opens in the external browser (the engine reports a script's
// change of location as a link too); other navigations away, redirects among them, are refused.
// New windows the user asks for open externally too.
class HtmlViewPage : public QWebEnginePage {
    Q_OBJECT
public:
    HtmlViewPage(QUrl origin, std::function<void(const QUrl&)> openExternally, QObject* parent = nullptr);

    const QUrl& origin() const { return origin_; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    void openOutside(const QUrl& url);

    QUrl origin_;
    std::function<void(const QUrl&)> openExternally_;
};

}  // namespace zt
