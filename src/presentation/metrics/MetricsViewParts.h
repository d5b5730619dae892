#pragma once

#include <QUrl>
#include <functional>
#include <optional>

#include "models/instruments/Ticker.h"
#include "presentation/theming/ThemedWidget.h"

class QScrollArea;

namespace zt {

class BrokersServiceMarket;
class ClickableItem;
class TextView;
class TradingIconsService;

// Opens an address in the external browser; false when it cannot.
using MetricsUrlOpener = std::function<bool(const QUrl&)>;
// The maker's web site; none when unset.
using MetricsVendorSite = std::function<std::optional<QUrl>()>;

// "Be warned", the disclaimer and the link to the terms of use of the maker's site.
class MetricsWarnSection : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr const char* termsPath = "/terms-of-use/";

    MetricsWarnSection(MetricsVendorSite vendorSite, MetricsUrlOpener openUrl, QWidget* parent = nullptr);

    QWidget* termsLink() const { return link_; }
    // The terms-of-use page when the site is set, then opened; nothing otherwise.
    void openTerms();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MetricsVendorSite vendorSite_;
    MetricsUrlOpener openUrl_;
    QWidget* link_ = nullptr;  // none without the vendor's site
};

// The broker's logo, the ticker's icon and symbol in the title style, and the three dots that
// run onMore. No logo without a connector of the ticker's broker.
class MetricsTitle : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr int logoSize = 16;

    MetricsTitle(const Ticker& ticker, BrokersServiceMarket* market, TradingIconsService* icons,
                 std::function<void()> onMore, QWidget* parent = nullptr);

    QString symbolText() const;
    ClickableItem* moreButton() const { return more_; }
    // The logo's view, or none.
    QWidget* brokerLogo() const { return logo_; }

private:
    QWidget* logo_ = nullptr;
    TextView* symbol_;
    ClickableItem* more_;
};

// "Error: " and the text, centred, over a "Retry" button.
class MetricsErrorView : public ThemedWidget {
    Q_OBJECT
public:
    MetricsErrorView(const QString& error, std::function<void()> onRetry, QWidget* parent = nullptr);

    QString text() const;
    ClickableItem* retryButton() const { return retry_; }

private:
    TextView* prefix_;
    TextView* text_;
    ClickableItem* retry_;
};

// An icon glyph in the panel's normal colour, in a square of the given size.
QWidget* makeMetricsIcon(struct IconData icon, int size);
// A frameless scroll area over the panel's own background, scrolling the content along the
// orientation only.
QScrollArea* makeMetricsScrollArea(QWidget* content, Qt::Orientation orientation);
// Puts new content in a scroll area of makeMetricsScrollArea, the old content going.
void setMetricsScrollContent(QScrollArea* scroll, QWidget* content);
// The busy indicator of size 50, centred.
QWidget* makeMetricsBusyView();
// Hides the view, deletes it once its events are handled and clears the pointer.
void discardMetricsView(QWidget*& view);
// A centred text in the panel's normal style.
QWidget* makeMetricsCentredText(const class LocalizedText& text);

}  // namespace zt
