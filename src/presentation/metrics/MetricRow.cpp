/*
 * Paints one metric as a striped row. The row holds the shortened name with a help mark whose
 * tooltip holds the description, the value with its unit, a strength bar, the percentage, and a
 * buy, sell or neutral label in the signal's candle colour. Every rectangle is derived from the
 * current width and from look(), which reads the theme on each call, so no geometry is stored. The
 * help mark is the only child widget and is moved on each resize.
 */
#include "presentation/metrics/MetricRow.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/Icons.h"
#include "presentation/metrics/MetricsViewTexts.h"

namespace zt {

namespace {

constexpr IconData kMetricRowHelpIcon{0xE8FD};  // help outline

// The question mark whose tooltip holds the description.
class MetricRowHelpMark : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const PanelThemeData& panel = ApplicationTheme::panelOrLevel(this, PanelThemeLevel::level2);
        paintIcon(painter, kMetricRowHelpIcon, rect(), MetricRow::helpSize * 0.9, panel.normal.qcolor());
    }
};

}  // namespace

MetricRow::MetricRow(const BaseMetric& metric, std::optional<QString> description, Ticker ticker, int index,
                     QWidget* parent)
    : ThemedWidget(parent),
      name_(metric.name()),
      value_(metric.value()),
      signal_(metric.signal()),
      description_(std::move(description)),
      ticker_(std::move(ticker)),
      index_(index),
      help_(new MetricRowHelpMark(this)) {
    help_->setFixedSize(static_cast<int>(helpSize), static_cast<int>(helpSize));
    // Sets the tooltip and the fixed height now; showEvent calls it again.
    appearanceChanged();
}

QString MetricRow::description() const {
    // Without a description, the tooltip shows the no-description text in the widget's language.
    return description_ ? *description_ : MetricsViewTexts::noDescription.in(appLocalizationsOf(this));
}

MetricRow::Look MetricRow::look() const {
    const ApplicationThemeData& app = ApplicationTheme::of(this);
    const PanelThemeData& panel = ApplicationTheme::panelOrLevel(this, PanelThemeLevel::level2);
    QColor background = ApplicationTheme::panelOf(this, PanelThemeLevel::level2).qbackground();
    // Even and odd indexes alternate between 30% and 20% opacity, striping consecutive rows.
    background.setAlphaF(index_ % 2 == 0 ? 0.3 : 0.2);
    // The height is the panel's icon size (16 when unset) plus a gap above and below, so a gap of
    // 8 gives 32 px; the spacing is the gap itself.
    return {panel.iconTheme.size.value_or(16) + 2 * app.gap, app.gap, background};
}

void MetricRow::appearanceChanged() {
    help_->setToolTip(description());
    setFixedHeight(static_cast<int>(look().height));
    ThemedWidget::appearanceChanged();
}

void MetricRow::showEvent(QShowEvent* event) {
    appearanceChanged();  // the scope is known once shown
    ThemedWidget::showEvent(event);
}

QString MetricRow::formatMetricName(const QString& name, const AppLocalizations& language) {
    // "SMA 20" becomes "MA 20".
    if (name.startsWith(QLatin1String("SMA"))) return QStringLiteral("MA") + name.mid(3);
    if (name == QLatin1String("MACD Histogram")) return QStringLiteral("MACD Hist");
    // The words after "BB " are compared in the given language, so a band name in that language
    // maps to its short form; an unmatched one falls through unchanged.
    if (name.startsWith(QLatin1String("BB "))) {
        const QString rest = name.mid(3);
        if (rest == MetricsViewTexts::upperWord.in(language)) return QStringLiteral("BB↑");
        if (rest == MetricsViewTexts::lowerWord.in(language)) return QStringLiteral("BB↓");
        if (rest == MetricsViewTexts::middleWord.in(language)) return QStringLiteral("BB");
        if (rest == MetricsViewTexts::widthWord.in(language)) return QStringLiteral("BBW");
        if (rest == QLatin1String("%B")) return QStringLiteral("BB%");
    }
    if (name == QLatin1String("Stochastic %K")) return QStringLiteral("Stochastic");
    return name;
}

QString MetricRow::unitOf(const QString& name, const Ticker& ticker, const AppLocalizations& language) {
    // The band's width and %B are ratios, not prices.
    if (name == QLatin1String("BB Width") || name == QLatin1String("BB %B")) return QStringLiteral("%");
    // Prices, moving averages and band lines are in the ticker's quote asset.
    if (name.contains(MetricsViewTexts::priceWord.in(language)) || name.contains(QLatin1String("SMA")) ||
        name.contains(QLatin1String("BB")))
        return ticker.quoteAsset;
    if (name.contains(QLatin1String("Momentum")) || name.contains(MetricsViewTexts::volatilityWord.in(language)))
        return QStringLiteral("%");
    return {};
}

QString MetricRow::shortName() const { return formatMetricName(name_, appLocalizationsOf(this)); }

QString MetricRow::valueText() const {
    const QString unit = unitOf(name_, ticker_, appLocalizationsOf(this));
    const QString number = metricsFixed(value_, 2);
    // For example, 123.456 with a unit gives "123.46 " followed by the unit.
    return unit.isEmpty() ? number : number + QLatin1Char(' ') + unit;
}

QString MetricRow::percentText() const {
    // Strength 0.4567 gives "45.67 %"; with no signal the percent column stays empty.
    return signal_ ? metricsFixed(signal_->strength() * 100, 2) + QStringLiteral(" %") : QString();
}

QString MetricRow::labelText() const {
    const AppLocalizations& language = appLocalizationsOf(this);
    if (!signal_) return MetricsViewTexts::noSignal.in(language);
    switch (signal_->type()) {
        case SignalType::buy: return MetricsViewTexts::buy.in(language);
        case SignalType::sell: return MetricsViewTexts::sell.in(language);
        case SignalType::neutral: return MetricsViewTexts::neutral.in(language);
    }
    return {};
}

QColor MetricRow::signalColor() const {
    if (!signal_) {
        // No signal gives half-transparent grey; a neutral signal gives opaque grey.
        QColor grey(Qt::gray);
        grey.setAlphaF(0.5);
        return grey;
    }
    const CandleSticksThemeData candles = ThemeManager::candleSticksStyle();
    switch (signal_->type()) {
        case SignalType::buy: return toQColor(candles.upColor);
        case SignalType::sell: return toQColor(candles.downColor);
        case SignalType::neutral: return QColor(Qt::gray);
    }
    return QColor(Qt::gray);
}

// Without a signal, the bar is drawn full in a faint grey.
double MetricRow::barFill() const { return signal_ ? signal_->strength() : 1.0; }

// In a row narrower than its columns (the compact dashboard), the name gives up width first,
// down to 90 px, then the value; the bar, the percent and the label keep theirs.
QRectF MetricRow::nameRect() const {
    // free is the width left after four spacings, the 20 px bar minimum and the percent and label
    // columns; the name and the value share it.
    const double free = width() - (4 * look().spacing + 20 + percentWidth + labelWidth);
    return QRectF(look().spacing, 0, std::clamp(free - valueWidth, 90.0, nameWidth), height());
}

QRectF MetricRow::valueRect() const {
    const double free = width() - (4 * look().spacing + 20 + percentWidth + labelWidth);
    const QRectF name = nameRect();
    // The value takes what the name left, between 40 and valueWidth, so it shrinks only once the
    // name is down to 90.
    return QRectF(name.right(), 0, std::clamp(free - name.width(), 40.0, valueWidth), height());
}

QRectF MetricRow::barTrackRect() const {
    const double left = valueRect().right() + look().spacing;
    const double free = width() - look().spacing - labelWidth - percentWidth - look().spacing - left;
    // The bar takes the rest up to 100 px and never falls below 20; it is 4 px high and centred
    // vertically.
    const double w = std::clamp(free, 20.0, 100.0);
    return QRectF(left, (height() - 4) / 2.0, w, 4);
}

QRectF MetricRow::percentRect() const {
    return QRectF(barTrackRect().right() + look().spacing, 0, percentWidth, height());
}

QRectF MetricRow::labelRect() const {
    const double top = look().spacing;
    // The label is inset by the spacing at top and bottom, and its height is never negative.
    return QRectF(percentRect().right(), top, labelWidth, std::max(0.0, height() - 2 * top));
}

QSize MetricRow::sizeHint() const {
    const double w = look().spacing + nameWidth + valueWidth + look().spacing + 100 + look().spacing + percentWidth +
                     labelWidth + look().spacing;
    return QSize(static_cast<int>(w), static_cast<int>(look().height));
}

QSize MetricRow::minimumSizeHint() const {
    const double w = look().spacing + 90 + 40 + look().spacing + 20 + look().spacing + percentWidth + labelWidth +
                     look().spacing;
    // These are the narrowest widths the rect methods clamp to: name 90, value 40 and bar 20.
    return QSize(static_cast<int>(w), static_cast<int>(look().height));
}

void MetricRow::resizeEvent(QResizeEvent* event) {
    ThemedWidget::resizeEvent(event);
    // The mark follows the name's text.
    const PanelThemeData& panel = ApplicationTheme::panelOrLevel(this, PanelThemeLevel::level2);
    QFontMetricsF metrics(panel.normal.font());
    const QRectF name = nameRect();
    // The mark sits 4 px after the name's text, but the text width is capped so the mark stays
    // inside the name's column.
    const double textWidth = std::min(metrics.horizontalAdvance(shortName()), name.width() - helpSize - 4);
    help_->move(static_cast<int>(name.left() + textWidth + 4), static_cast<int>((height() - helpSize) / 2));
}

void MetricRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look rowLook = look();
    painter.fillRect(rect(), rowLook.background);
    const PanelThemeData& panel = ApplicationTheme::panelOrLevel(this, PanelThemeLevel::level2);
    const ApplicationThemeData& app = ApplicationTheme::of(this);
    const QColor colour = signalColor();

    QFont normal = panel.normal.font();
    painter.setFont(normal);
    painter.setPen(panel.normal.qcolor());
    QFontMetricsF metrics(normal);
    // The mark's width and 4 px are taken off the name, so eliding leaves room for the mark.
    const QRectF name = nameRect().adjusted(0, 0, -helpSize - 4, 0);
    painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(shortName(), Qt::ElideRight, name.width()));
    painter.drawText(valueRect(), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(valueText(), Qt::ElideRight, valueRect().width()));

    const QRectF track = barTrackRect();
    QColor faint = colour;
    if (!signal_) faint = QColor(Qt::gray), faint.setAlphaF(0.2);
    // The tinted track shows only with a signal; without one, the full bar alone is drawn faint.
    if (signal_) {
        QColor back = colour;
        back.setAlphaF(0.2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(back);
        painter.drawRoundedRect(track, 2, 2);
    }
    QRectF fill = track;
    fill.setWidth(track.width() * barFill());
    painter.setPen(Qt::NoPen);
    painter.setBrush(signal_ ? colour : faint);
    painter.drawRoundedRect(fill, 2, 2);

    painter.setPen(colour);
    painter.drawText(percentRect(), Qt::AlignCenter, percentText());

    const QRectF label = labelRect();
    QColor labelBack = signal_ ? colour : QColor(Qt::gray);
    // With a signal, the label box is tinted at 10% and has no border; without one, it is grey at
    // 5% with a 1 px outline in the half-transparent grey.
    labelBack.setAlphaF(signal_ ? 0.1 : 0.05);
    painter.setBrush(labelBack);
    if (signal_) {
        painter.setPen(Qt::NoPen);
    } else {
        painter.setPen(QPen(colour, 1));
    }
    // The half-pixel inset keeps the 1 px outline on pixel centres, inside the rectangle.
    painter.drawRoundedRect(label.adjusted(0.5, 0.5, -0.5, -0.5), app.radius, app.radius);
    QFont labelFont = panel.small.font();
    if (signal_) {
        labelFont.setBold(true);
    } else {
        labelFont.setItalic(true);
    }
    painter.setFont(labelFont);
    painter.setPen(colour);
    painter.drawText(label, Qt::AlignCenter, labelText());
}

}  // namespace zt
