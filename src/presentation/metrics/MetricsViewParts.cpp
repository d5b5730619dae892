/*
 * Builds the small widgets the metrics dashboards share: the warning card with its optional terms
 * link, the title row with logo, ticker icon, symbol and a more button, the error view with retry,
 * a busy spinner and centred text. It also makes and fills scroll areas. Colours and fonts are
 * read from ApplicationTheme, mostly its level-2 panel, when a widget paints or sizes itself, so
 * theme changes show without rebuilding. Views that are replaced are hidden at once and deleted
 * later through the event loop.
 */
#include "presentation/metrics/MetricsViewParts.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "presentation/theming/ApplicationTheme.h"
#include "presentation/widgets/ExtendedProgressIndicator.h"
#include "presentation/widgets/Icons.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/ticker_icon/TickerIconView.h"
#include "services/brokers/BrokersServiceMarket.h"
#include "services/brokers/icons/TradingIconsService.h"
#include "presentation/metrics/MetricsViewTexts.h"

namespace zt {

namespace {

constexpr IconData kMetricsWarningIcon{0xE002};  // warning
constexpr IconData kMetricsMoreIcon{0xE5D3};     // more horiz

// The underlined "Terms of Use" in the primary colour.
class MetricsTermsLink : public ThemedWidget {
public:
    // The pointing cursor marks the text as clickable, and the object name lets code find the link
    // among the card's children.
    MetricsTermsLink(std::function<void()> onTap) : onTap_(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("termsOfUse"));
    }
    // The text is resolved on every call, so sizing and painting follow the current language.
    QString text() const { return LocalizedText(MetricsViewTexts::termsOfUse).resolve(this); }
    QSize sizeHint() const override {
        QFontMetricsF metrics(font());
        // Width is the text advance rounded up plus one pixel, height the line height rounded up;
        // an advance of 71.2 gives 73.
        return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 1,
                     static_cast<int>(std::ceil(metrics.height())));
    }

protected:
    QFont font() const {
        // The link uses the level-2 normal font with underline added on top of it.
        QFont f = ApplicationTheme::panelOrLevel(this, PanelThemeLevel::level2).normal.font();
        f.setUnderline(true);
        return f;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(font());
        // The text is drawn in the accent panel's background colour.
        painter.setPen(ApplicationTheme::panelOf(this, PanelThemeLevel::accent).qbackground());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A tap counts only for the left button released inside the link, so dragging off the link
        // cancels it.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
    }
    void appearanceChanged() override {
        // updateGeometry makes the layout ask for sizeHint again, which is measured with the new
        // font.
        updateGeometry();
        ThemedWidget::appearanceChanged();
    }

private:
    std::function<void()> onTap_;
};

class MetricsIconView : public QWidget {
public:
    MetricsIconView(IconData icon, int size) : icon_(icon) { setFixedSize(size, size); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const PanelThemeData& panel = ApplicationTheme::panelOrLevel(this, PanelThemeLevel::level2);
        // The icon takes the level-2 text colour and is drawn at the widget's width.
        paintIcon(painter, icon_, rect(), width(), panel.normal.qcolor());
    }

private:
    IconData icon_;
};

// A still image drawn into a square, kept in proportion and centred.
class MetricsLogoView : public QWidget {
public:
    MetricsLogoView(QImage image, int size) : image_(std::move(image)) {
        setFixedSize(size, size);
        setObjectName(QStringLiteral("brokerLogo"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // A null image leaves the square empty.
        if (image_.isNull()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // For example, a 200x100 image in a 24x24 square scales to 24x12 and, once centred, starts
        // 6 pixels from the top.
        QRectF box(QPointF(), QSizeF(image_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio));
        box.moveCenter(QRectF(rect()).center());
        painter.drawImage(box, image_);
    }

private:
    QImage image_;
};

TextStyle metricsPartsStyle(const QWidget* widget, bool heading) {
    const PanelThemeData& panel = ApplicationTheme::panelOrLevel(widget, PanelThemeLevel::level2);
    // Headings use heading2 at weight 700; other text uses the panel's normal style.
    return heading ? panel.heading2.withWeight(700) : panel.normal;
}

}  // namespace

MetricsWarnSection::MetricsWarnSection(MetricsVendorSite vendorSite, MetricsUrlOpener openUrl, QWidget* parent)
    : ThemedWidget(parent), vendorSite_(std::move(vendorSite)), openUrl_(std::move(openUrl)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    auto* heading = new QHBoxLayout();
    heading->setSpacing(6);
    heading->addWidget(makeMetricsIcon(kMetricsWarningIcon, 16));
    heading->addWidget(new TextView(MetricsViewTexts::beWarned, [](const QWidget* w) { return metricsPartsStyle(w, true); }));
    heading->addStretch(1);
    column->addLayout(heading);
    auto* disclaimer = new TextView(MetricsViewTexts::disclaimer, [](const QWidget* w) { return metricsPartsStyle(w, false); });
    disclaimer->setWordWrap(true);
    column->addWidget(disclaimer);
    // The terms live on the vendor's site: without it there is nothing to read more in.
    const bool hasSite = vendorSite_ && vendorSite_();
    if (!hasSite) return;
    auto* more = new QHBoxLayout();
    more->setSpacing(0);
    more->addWidget(new TextView(MetricsViewTexts::readMoreIn, [](const QWidget* w) { return metricsPartsStyle(w, false); }));
    // The link calls openTerms, which asks vendorSite_ again at click time rather than using the
    // value read here.
    link_ = new MetricsTermsLink([this] { openTerms(); });
    more->addWidget(link_);
    more->addWidget(new TextView(QStringLiteral("."), [](const QWidget* w) { return metricsPartsStyle(w, false); }));
    more->addStretch(1);
    column->addLayout(more);
}

void MetricsWarnSection::openTerms() {
    const std::optional<QUrl> site = vendorSite_ ? vendorSite_() : std::nullopt;
    // A missing, invalid or empty site URL makes the click do nothing.
    if (!site || !site->isValid() || site->isEmpty()) return;
    // termsPath is resolved against the site under the usual URL rules, so whether the site's path
    // ends in a slash changes the page opened.
    const QUrl page = site->resolved(QUrl(QLatin1String(termsPath)));
    // An injected opener takes precedence; without one the system's URL handler opens the page.
    if (openUrl_) {
        openUrl_(page);
    } else {
        QDesktopServices::openUrl(page);
    }
}

void MetricsWarnSection::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PanelThemeData& level2 = ApplicationTheme::panelOf(this, PanelThemeLevel::level2);
    const ApplicationThemeData& app = ApplicationTheme::of(this);
    // The border is the background colour at 20 % alpha, and the half-pixel inset puts the 1-pixel
    // stroke on pixel centres.
    QColor border = level2.qbackground();
    border.setAlphaF(0.2);
    painter.setPen(QPen(border, 1));
    painter.setBrush(level2.qbackground());
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), app.radius, app.radius);
}

MetricsTitle::MetricsTitle(const Ticker& ticker, BrokersServiceMarket* market, TradingIconsService* icons,
                           std::function<void()> onMore, QWidget* parent)
    : ThemedWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The logo shows only when the market has a connector for the ticker's broker id.
    if (market && market->connectorOf(ticker.brokerId)) {
        logo_ = new MetricsLogoView(market->getBrokerIcon(ticker), logoSize);
        row->addWidget(logo_);
    }
    if (icons) {
        // The ticker icon is added only when the service returns one.
        if (TickerIconPtr icon = icons->getIcon(ticker)) row->addWidget(new TickerIconView(icon));
    }
    symbol_ = new TextView(ticker.symbol, [](const QWidget* w) {
        return ApplicationTheme::panelOrLevel(w, PanelThemeLevel::level2).heading1;
    });
    row->addWidget(symbol_);
    ClickableItemOptions options;
    options.leftIcon = kMetricsMoreIcon;
    options.height = 16;
    // onMore is moved into the tap handler, and the tap position is ignored.
    options.onTap = [onMore = std::move(onMore)](QPointF) {
        if (onMore) onMore();
    };
    more_ = new ClickableItem(options);
    row->addWidget(more_);
    row->addStretch(1);
}

QString MetricsTitle::symbolText() const { return symbol_->text(); }

MetricsErrorView::MetricsErrorView(const QString& error, std::function<void()> onRetry, QWidget* parent)
    : ThemedWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    auto* line = new QHBoxLayout();
    line->setSpacing(0);
    line->addStretch(1);
    // Prefix and message sit side by side, with stretches on both sides keeping the pair centred.
    prefix_ = new TextView(MetricsViewTexts::errorPrefix, TextView::panelNormal());
    text_ = new TextView(error, TextView::panelNormal());
    line->addWidget(prefix_);
    line->addWidget(text_);
    line->addStretch(1);
    column->addLayout(line);
    ClickableItemOptions options;
    options.type = ClickableItemType::button;
    options.text = MetricsViewTexts::retry;
    options.onTap = [onRetry = std::move(onRetry)](QPointF) {
        if (onRetry) onRetry();
    };
    retry_ = new ClickableItem(options);
    column->addWidget(retry_, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

// The whole message is the prefix followed by the error text.
QString MetricsErrorView::text() const { return prefix_->text() + text_->text(); }

QWidget* makeMetricsIcon(IconData icon, int size) { return new MetricsIconView(icon, size); }

QScrollArea* makeMetricsScrollArea(QWidget* content, Qt::Orientation orientation) {
    auto* scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    // A resizable widget follows the viewport's size, so with one bar off the content fits that
    // side and scrolls only along the other.
    scroll->setWidgetResizable(true);
    // The viewport does not fill its own background, so the colour behind it shows through.
    scroll->viewport()->setAutoFillBackground(false);
    if (orientation == Qt::Vertical) {
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    setMetricsScrollContent(scroll, content);
    return scroll;
}

void setMetricsScrollContent(QScrollArea* scroll, QWidget* content) {
    // takeWidget hands the old content back, and it is hidden at once and deleted later.
    if (QWidget* old = scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    scroll->setWidget(content);
    content->setAutoFillBackground(false);  // setWidget fills it with the window colour
}

QWidget* makeMetricsBusyView() {
    auto* holder = new QWidget();
    auto* layout = new QVBoxLayout(holder);
    layout->addStretch(1);
    // The spinner, given 50 here, sits centred between two equal stretches.
    layout->addWidget(new ExtendedProgressIndicator(50), 0, Qt::AlignCenter);
    layout->addStretch(1);
    return holder;
}

void discardMetricsView(QWidget*& view) {
    // A null view is a no-op; afterwards the caller's pointer is cleared, so a second call does
    // nothing.
    if (!view) return;
    view->hide();
    view->deleteLater();
    view = nullptr;
}

QWidget* makeMetricsCentredText(const LocalizedText& text) {
    auto* view = new TextView(text, TextView::panelNormal());
    // Word wrap lets long text break inside the width it is given, centred on each line.
    view->setAlignment(Qt::AlignCenter);
    view->setWordWrap(true);
    return view;
}

}  // namespace zt
