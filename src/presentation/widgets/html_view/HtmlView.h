#pragma once

#include <QMap>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>

class QWebChannel;
class QWebEngineView;

namespace zt {

class HtmlViewPage;

using HtmlViewActionHandler = std::function<void(const QString& action, const QMap<QString, QString>& properties)>;

struct HtmlViewOptions {
    // Also loads plain http from the loopback address (tests serve their pages there).
    bool allowLoopbackHttp = false;
    // Opens an address in the external browser; the desktop's handler when unset.
    std::function<void(const QUrl&)> openExternally;
};

// A remote HTML page made to fit a small panel: no scrolling, smaller fonts, and its
// call-to-action buttons ("data-action") turned into actions of the application. Only https
// pages load; the page stays on the link's origin (other addresses open in the external
// browser) and only that page reaches the host handler.
class HtmlView : public QWidget {
    Q_OBJECT
public:
    HtmlView(HtmlViewActionHandler onAction, const QString& link, HtmlViewOptions options = {},
             QWidget* parent = nullptr);
    ~HtmlView() override;

    const QString& link() const { return link_; }
    QWebEngineView* webView() const { return view_; }
    // Whether the link may be loaded under the options.
    static bool isAllowedLink(const QUrl& url, const HtmlViewOptions& options);

    // To call before the application object is made: shares the GL contexts the web view needs
    // and, only when the process runs as root (as CI does), turns off the engine's sandbox,
    // which cannot run as root.
    static void prepareEnvironment();

    // Called by the channel's host object with what the page's button sent.
    void handleAction(const QString& action, const QVariantMap& properties);

signals:
    // A page finished loading; when it loaded, the layout and action scripts have been started.
    void pageLoaded(bool ok);

private:
    void onLoadFinished(bool ok);

    HtmlViewActionHandler onAction_;
    QString link_;
    HtmlViewOptions options_;
    QWebEngineView* view_;
    HtmlViewPage* page_;
    QWebChannel* channel_;
};

}  // namespace zt
