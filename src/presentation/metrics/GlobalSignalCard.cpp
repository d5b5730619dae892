/*
 * Draws a fixed 200 by 230 card: a centred title, a radar of the drawn signals on the left, and a
 * vertical gauge of the main signal's strength on the right with its percentage underneath. The
 * constructor decides once which signals are drawn; with fewer than three, the card hides itself
 * at zero size and paints nothing. Colours are read from the candle theme and the level-2 panel on
 * every paint.
 */
#include "presentation/metrics/GlobalSignalCard.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/metrics/MetricsViewTexts.h"

namespace zt {

GlobalSignalCard::GlobalSignalCard(LocalizedText title, GlobalSignal main, std::vector<GlobalSignal> signalList,
                                   QWidget* parent)
    : ThemedWidget(parent), title_(std::move(title)), main_(std::move(main)) {
    if (signalList.size() >= 3) {
        // The caller's list keeps its order: the copy is sorted.
        std::stable_sort(signalList.begin(), signalList.end(), [](const GlobalSignal& a, const GlobalSignal& b) {
            return a.signal().strength() > b.signal().strength();
        });
        if (signalList.size() > static_cast<std::size_t>(maxDrawn)) signalList.resize(maxDrawn, signalList.front());
        drawn_ = std::move(signalList);
    }
    // Fewer than three signals leave drawn_ empty, because a radar needs at least three corners.
    if (isEmpty()) {
        setFixedSize(0, 0);
        hide();
    } else {
        setFixedSize(cardWidth, cardHeight);
    }
}

QColor GlobalSignalCard::color() const {
    const CandleSticksThemeData candles = ThemeManager::candleSticksStyle();
    // Only a sell picks the falling colour; buy and neutral both use the rising one.
    return toQColor(main_.signal().type() == SignalType::sell ? candles.downColor : candles.upColor);
}

QString GlobalSignalCard::gaugeText() const {
    return metricsFixed(main_.signal().strength() * 100, 2) + QLatin1Char('%');
}

double GlobalSignalCard::cornerValue(const MetricSignal& signal) {
    // Sell strength is mirrored below zero and then mapped from -1..1 to 0..1: a sell of 0.6 gives
    // 0.2, and a buy of 0.6 gives 0.8.
    const double s = signal.type() == SignalType::sell ? -signal.strength() : signal.strength();
    return (1 + s) / 2;
}

QString GlobalSignalCard::cornerLabel(const QString& name) {
    // "Volatility" (10 characters) becomes "VOLATILI...".
    const QString cut = name.size() > 8 ? name.left(8) + QStringLiteral("...") : name;
    return cut.toUpper();
}

QSize GlobalSignalCard::sizeHint() const { return isEmpty() ? QSize(0, 0) : QSize(cardWidth, cardHeight); }

QRectF GlobalSignalCard::gaugeRect() const {
    const double top = 28;
    return QRectF(width() - 8 - gaugeWidth, top, gaugeWidth, gaugeHeight);
}

QRectF GlobalSignalCard::radarRect() const {
    const double top = 28;
    // The radar takes the width left of the gauge minus gaugeGap. At the 200 px card width the
    // gauge spans x 172 to 192, so the radar spans x 4 to 156, 152 wide and 198 high.
    return QRectF(4, top, gaugeRect().left() - gaugeGap - 4, height() - top - 4);
}

void GlobalSignalCard::paintEvent(QPaintEvent*) {
    if (isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PanelThemeData& panel = ApplicationTheme::panelOrLevel(this, PanelThemeLevel::level2);
    const ApplicationThemeData& app = ApplicationTheme::of(this);
    const QColor colour = color();

    QFont bold = panel.normal.font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(panel.normal.qcolor());
    QFontMetricsF titleMetrics(bold);
    painter.drawText(QRectF(0, 4, width(), 20), Qt::AlignCenter,
                     titleMetrics.elidedText(title(), Qt::ElideRight, width()));

    paintRadar(painter, radarRect());

    const QRectF gauge = gaugeRect();
    QColor back = colour;
    back.setAlpha(51);
    painter.setPen(Qt::NoPen);
    painter.setBrush(back);
    painter.drawRoundedRect(gauge, app.radius, app.radius);
    QRectF fill = gauge;
    // The fill grows up from the gauge's bottom: strength 0.5 fills the lower 80 of its 160 px.
    fill.setTop(gauge.bottom() - gaugeFill());
    painter.setBrush(colour);
    painter.drawRoundedRect(fill, app.radius, app.radius);
    painter.setPen(colour);
    painter.setFont(bold);
    // Centred under the gauge, kept inside the card.
    const double textWidth = QFontMetricsF(bold).horizontalAdvance(gaugeText()) + 2;
    // The min keeps the text's right edge 1 px inside the card when centring would push it past.
    const double left = std::min(gauge.center().x() - textWidth / 2, width() - textWidth - 1);
    const QRectF textBox(left, gauge.bottom() + 4, textWidth, 18);
    painter.drawText(textBox, Qt::AlignCenter, gaugeText());
}

void GlobalSignalCard::paintRadar(QPainter& painter, const QRectF& box) const {
    const PanelThemeData& panel = ApplicationTheme::panelOrLevel(this, PanelThemeLevel::level2);
    const QColor textColour = panel.normal.qcolor();
    QColor gridColour = textColour;
    gridColour.setAlpha(51);
    const QColor colour = color();
    const int n = static_cast<int>(drawn_.size());
    const QPointF centre = box.center();
    // 16 px is kept for the labels around the ring; the 152 by 198 radar box gives a radius of 60,
    // never less than 10.
    const double radius = std::max(10.0, std::min(box.width(), box.height()) / 2 - 16);
    auto corner = [&](int i, double value) {
        // Corner 0 points straight up and the others follow clockwise on screen, since y grows
        // downward. n is at least three here, because paintEvent returns first when nothing is
        // drawn.
        const double angle = -std::numbers::pi / 2 + 2 * std::numbers::pi * i / n;
        return centre + QPointF(std::cos(angle), std::sin(angle)) * radius * value;
    };
    auto ring = [&](double value) {
        QPolygonF polygon;
        for (int i = 0; i < n; ++i) polygon << corner(i, value);
        return polygon;
    };
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(gridColour, 1));
    for (double tick : {1.0 / 3, 2.0 / 3}) painter.drawPolygon(ring(tick));  // two ticks, unlabelled
    for (int i = 0; i < n; ++i) painter.drawLine(centre, corner(i, 1));
    painter.setPen(QPen(textColour, 1));
    painter.drawPolygon(ring(1));

    QPolygonF values;
    // Each signal's corner sits at its cornerValue along its spoke, so a signal of no strength
    // lies halfway out, between the 1/3 and 2/3 rings.
    for (int i = 0; i < n; ++i) values << corner(i, cornerValue(drawn_[i].signal()));
    QColor fill = colour;
    fill.setAlpha(77);
    painter.setBrush(fill);
    painter.setPen(QPen(colour, 2));
    painter.drawPolygon(values);

    QFont small = panel.small.font();
    painter.setFont(small);
    painter.setPen(colour);
    QFontMetricsF metrics(small);
    for (int i = 0; i < n; ++i) {
        // degrees is the spoke's clockwise angle from the top; rotating by it lays each label
        // across its spoke. With seven corners, corner 4 lies at about 205.7 degrees and is turned
        // by 25.7 instead.
        const double degrees = 360.0 * i / n;
        const QString label = cornerLabel(drawn_[i].name());
        // Labels sit 8 px beyond the outer ring, along the spoke's direction.
        const QPointF at = corner(i, 1) + (corner(i, 1) - centre) / radius * 8;
        painter.save();
        painter.translate(at);
        // Labels in the lower half turn round so that none reads upside down.
        painter.rotate(degrees > 90 && degrees <= 270 ? degrees - 180 : degrees);
        const double w = metrics.horizontalAdvance(label);
        painter.drawText(QRectF(-w / 2 - 1, -metrics.height() / 2, w + 2, metrics.height()), Qt::AlignCenter, label);
        painter.restore();
    }
}

}  // namespace zt
