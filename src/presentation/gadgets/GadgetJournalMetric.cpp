/*
 * Builds the metric tile gadget. The item's parameter names one AnalysisMetrics value, and faceOf
 * turns the section summary for the period into a JournalMetricFace: a title, value text, a gain
 * flag and an optional arrow. JournalMetricTile paints that face and lays it out from the right.
 * The value is right-aligned inside the padding, the arrow sits just left of it, and the title
 * fills what remains on the left, wrapped or elided to fit. A refresh swaps the face of the shown
 * tile instead of building a new tile.
 */
#include "presentation/gadgets/GadgetJournalMetric.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "core/formatters/Formatter.h"
#include "core/log/LogService.h"
#include "presentation/gadgets/GadgetTexts.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/Icons.h"
#include "services/data_analysis/AnalysisSummary.h"

namespace zt {

namespace {

constexpr IconData metricTrendingUpIcon{0xE8E5};
constexpr IconData metricTrendingDownIcon{0xE8E3};
constexpr double metricTilePadding = 10;
constexpr double metricArrowSize = 16;
constexpr double metricArrowGap = 3;

TextStyle metricTitleStyle(const QWidget* widget) {
    return ApplicationTheme::chartOf(widget).body.withSize(10).withWeight(500);
}

TextStyle metricValueStyle(const QWidget* widget) {
    return ApplicationTheme::chartOf(widget).body.withSize(14).withWeight(500);
}

// Accepts only parameters that start with the prefix, and parses the rest as an enum name. A
// missing parameter, another prefix or an unknown name gives nullopt.
std::optional<AnalysisMetrics> metricOfParameter(const std::optional<QString>& parameter) {
    static const QString prefix = QStringLiteral("AnalysisMetrics.");
    if (!parameter || !parameter->startsWith(prefix)) return std::nullopt;
    return enumInfoOf<AnalysisMetrics>().parse(parameter->mid(prefix.size()).toStdString());
}

QString metricPrice(const AnalysisSummary& summary, double value) {
    Formatter::PriceOptions options;
    options.removeLeadingZero = true;
    options.symbol = summary.currency.symbol;
    return Formatter::formatPrice(value, options);
}

}  // namespace

JournalMetricTile::JournalMetricTile(JournalMetricFace face, QWidget* parent)
    : ThemedWidget(parent), face_(std::move(face)) {}

void JournalMetricTile::setFace(JournalMetricFace face) {
    face_ = std::move(face);
    update();
}

// The value is coloured like rising candles for a gain and like falling candles otherwise.
QColor JournalMetricTile::valueColor() const {
    const CandleSticksThemeData candles = ThemeManager::candleSticksStyle();
    return toQColor(face_.gain ? candles.upColor : candles.downColor);
}

// Only a down arrow takes the falling colour; an up arrow or no direction uses the rising one.
QColor JournalMetricTile::arrowColor() const {
    const CandleSticksThemeData candles = ThemeManager::candleSticksStyle();
    return toQColor(face_.arrow == AnalysisDirection::down ? candles.downColor : candles.upColor);
}

// The value box is right-aligned within the padding and is as wide as the value text. Example: a
// width of 200 and a value 50 wide give a left edge of 140. arrowRect then starts at 140 − 3 − 16
// = 121, and titleBox ends at 118, making it 108 wide after the left padding.
QRectF JournalMetricTile::valueRect() const {
    const double w = QFontMetricsF(metricValueStyle(this).font()).horizontalAdvance(face_.value);
    return {width() - metricTilePadding - w, metricTilePadding, w, height() - 2 * metricTilePadding};
}

QRectF JournalMetricTile::arrowRect() const {
    if (!face_.arrow) return {};
    const QRectF value = valueRect();
    return {value.left() - metricArrowGap - metricArrowSize, (height() - metricArrowSize) / 2, metricArrowSize,
            metricArrowSize};
}

QRectF JournalMetricTile::titleRect() const {
    const double w = QFontMetricsF(metricTitleStyle(this).font()).horizontalAdvance(face_.title);
    return {metricTilePadding, metricTilePadding, w, height() - 2 * metricTilePadding};
}

// Spans the full height, from the left padding to a gap before the arrow, or before the value when
// there is no arrow. Its width is never negative.
QRectF JournalMetricTile::titleBox() const {
    const double right = (face_.arrow ? arrowRect().left() : valueRect().left()) - metricArrowGap;
    return {metricTilePadding, 0, std::max(0.0, right - metricTilePadding), double(height())};
}

// A title that fits the box is returned unchanged. Otherwise words are packed greedily, each
// joined to the last line while it still fits, with at least one line allowed even when the tile
// is shorter than a line. The wrapped text is used only if the line count fits the height and
// every line, including a single overlong word, fits the width. Failing that, the whole title is
// elided on one line.
QString JournalMetricTile::shownTitle() const {
    const QFontMetricsF metrics(metricTitleStyle(this).font());
    const double room = titleBox().width();
    if (metrics.horizontalAdvance(face_.title) <= room) return face_.title;
    // Word by word onto as many lines as the height holds.
    const int maxLines = std::max(1, static_cast<int>((height() - 4) / metrics.lineSpacing()));
    QStringList lines;
    for (const QString& word : face_.title.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString joined = lines.isEmpty() ? word : lines.back() + QLatin1Char(' ') + word;
        if (!lines.isEmpty() && metrics.horizontalAdvance(joined) <= room) lines.back() = joined;
        else lines << word;
    }
    bool fits = lines.size() <= maxLines;
    for (const QString& line : lines) fits = fits && metrics.horizontalAdvance(line) <= room;
    if (fits) return lines.join(QLatin1Char('\n'));
    return metrics.elidedText(face_.title, Qt::ElideRight, room);
}

// This is the width needed with nothing squeezed. Example: a title 60 wide, an arrow and a value
// 50 wide need 20 + 60 + 19 + 50 = 149.
double JournalMetricTile::neededWidth() const {
    const double title = QFontMetricsF(metricTitleStyle(this).font()).horizontalAdvance(face_.title);
    const double value = QFontMetricsF(metricValueStyle(this).font()).horizontalAdvance(face_.value);
    const double arrow = face_.arrow ? metricArrowSize + metricArrowGap : 0;
    return 2 * metricTilePadding + title + arrow + value;
}

// The height is the padding plus the taller of the value's line height and the arrow size. Both
// dimensions are rounded up.
QSize JournalMetricTile::sizeHint() const {
    const double text = QFontMetricsF(metricValueStyle(this).font()).height();
    return {static_cast<int>(std::ceil(neededWidth())),
            static_cast<int>(std::ceil(2 * metricTilePadding + std::max(text, metricArrowSize)))};
}

// Paints the title first in its own style, then the optional arrow, then the value in its own font
// and gain colour. The value rect is stretched to the full height so the text is centred
// vertically.
void JournalMetricTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TextStyle title = metricTitleStyle(this);
    painter.setFont(title.font());
    painter.setPen(title.qcolor());
    const QRectF value = valueRect();
    const QRectF arrow = arrowRect();
    painter.drawText(titleBox(), Qt::AlignLeft | Qt::AlignVCenter, shownTitle());
    if (face_.arrow)
        paintIcon(painter, *face_.arrow == AnalysisDirection::up ? metricTrendingUpIcon : metricTrendingDownIcon,
                  arrow, metricArrowSize, arrowColor());
    painter.setFont(metricValueStyle(this).font());
    painter.setPen(valueColor());
    painter.drawText(QRectF(value.left(), 0, value.width() + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     face_.value);
}

// A parameter that does not name a known metric is logged when there is an item. The tile then
// shows an empty face.
GadgetJournalMetric::GadgetJournalMetric(EditableLayoutItemPtr item, std::shared_ptr<JournalSectionContext> section,
                                         GadgetEnvironment environment, QWidget* parent)
    : GadgetStateDataAnalysisSupport(std::move(item), std::move(section), std::move(environment), parent) {
    metric_ = metricOfParameter(this->item() ? this->item()->parameter : std::nullopt);
    if (!metric_ && this->item())
        LogService::error(QStringLiteral("Metric tile without a known metric: ") +
                          this->item()->parameter.value_or(QStringLiteral("null")));
}

JournalMetricTile* GadgetJournalMetric::tile() const { return qobject_cast<JournalMetricTile*>(content()); }

// Only trade spots count. Each price metric sets its title, formatted value and arrow through the
// price helper, where gain is true for zero and positive values and false for negative values or
// NaN. With no metric, the default face is returned.
JournalMetricFace GadgetJournalMetric::faceOf(const AnalysisSummary& summary, std::optional<AnalysisMetrics> metric,
                                              const std::optional<QDateTime>& from,
                                              const std::optional<QDateTime>& to,
                                              const AppLocalizations& texts) {
    const AnalysisSpotTypes trades{AnalysisSpotType::trade};
    JournalMetricFace face;
    if (!metric) return face;
    auto price = [&summary, &face, &texts](const ThreeLanguageText& title, double value,
                                           std::optional<AnalysisDirection> arrow) {
        face.title = title.in(texts);
        face.value = metricPrice(summary, value);
        face.gain = !(value < 0) && !std::isnan(value);
        face.arrow = arrow;
    };
    switch (*metric) {
    case AnalysisMetrics::realized_pnl:
        price(GadgetTexts::realizedPnlSum, summary.sum(from, to, trades, AnalysisMetrics::realized_pnl),
              summary.realizedPnlDirection);
        break;
    case AnalysisMetrics::equity:
        price(GadgetTexts::equityToday, summary.value(to, trades, AnalysisMetrics::equity), summary.equityDirection);
        break;
    case AnalysisMetrics::unrealized_pnl:
        // Zero gets a down arrow, since only a positive value gives up, while gain stays true for
        // the value colour.
        price(GadgetTexts::unrealizedToday, summary.unrealizedPnl,
              summary.unrealizedPnl > 0 ? AnalysisDirection::up : AnalysisDirection::down);
        break;
    case AnalysisMetrics::realized_pnl_avg:
        price(GadgetTexts::realizedPnlAvg, summary.avg(from, to, trades, AnalysisMetrics::realized_pnl),
              summary.realizedPnlAvgDirection);
        break;
    case AnalysisMetrics::win_rate: {
        // The average is a fraction, so 0.55 becomes 55 before percentage formatting.
        const double rate = summary.avg(from, to, trades, AnalysisMetrics::win_rate) * 100;
        face.title = GadgetTexts::winRate.in(texts);
        face.value = Formatter::formatPercentage(rate);
        face.gain = !(rate < 0) && !std::isnan(rate);
        face.arrow = summary.winRateDirection;
        break;
    }
    case AnalysisMetrics::trades_count: {
        face.title = GadgetTexts::trades.in(texts);
        face.value = QString::number(summary.count(from, to, trades));
        break;
    }
    case AnalysisMetrics::biggest_profit:
        price(GadgetTexts::biggestProfit,
              summary.select(from, to, trades, [](double current, double candidate) { return current < candidate; }),
              std::nullopt);
        break;
    case AnalysisMetrics::biggest_loss:
        price(GadgetTexts::biggestLoss,
              summary.select(from, to, trades, [](double current, double candidate) { return current > candidate; }),
              std::nullopt);
        break;
    case AnalysisMetrics::risk_score: return riskScoreFace(summary.getRiskScore(from, to), texts);
    case AnalysisMetrics::feeOrCommission: face.arrow = summary.feesDirection; break;
    default: face.arrow = AnalysisDirection::up; break;
    }
    return face;
}

// Shows the whole part of the score over ten. A score of 7.8 gives 7/10 with gain false because it
// is above 5, while 5 gives 5/10 with gain true. A NaN or infinite score shows a dash and is never
// a gain.
JournalMetricFace GadgetJournalMetric::riskScoreFace(double score, const AppLocalizations& texts) {
    JournalMetricFace face;
    face.title = GadgetTexts::riskScore.in(texts);
    const QString whole =
        std::isfinite(score) ? QString::number(static_cast<qint64>(std::trunc(score))) : QStringLiteral("—");
    face.value = whole + QStringLiteral("/10");
    face.gain = std::isfinite(score) && !(score > 5);
    return face;
}

// Without a summary, the tile shows the default face.
JournalMetricFace GadgetJournalMetric::currentFace() const {
    return summary() ? faceOf(*summary(), metric_, fromValue(), toValue(), appLocalizationsOf(this)) : JournalMetricFace{};
}

QWidget* GadgetJournalMetric::buildAnalysisContent() { return new JournalMetricTile(currentFace()); }

// Updates the shown tile in place. Only when no tile exists does the base class path run.
void GadgetJournalMetric::refreshAnalysisContent() {
    if (JournalMetricTile* shown = tile()) shown->setFace(currentFace());
    else GadgetStateDataAnalysisSupport::refreshAnalysisContent();
}

}  // namespace zt
