/*
 * Supplies the shared pieces of the trading panels: a themed box that pads its child and fills the
 * background, a button cell drawn inside table rows, and a header title widget. It also provides
 * helpers for table options, column widths, amount text and error notices. Colours, margins and
 * fonts come from the application theme at the time of use. The button cell is the exception: it
 * takes its colours once, at construction.
 */
#include "pages/workspace/charting/trading/TradingPanelWidgets.h"

#include "presentation/widgets/datatable/ExtDataTableHeader.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>

#include "core/formatters/Formatter.h"
#include "pages/workspace/charting/trading/TradingPanelTexts.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/widgets/tradingwidget/clipboard/BriefNotice.h"

namespace zt {

TradingPanelBox::TradingPanelBox(QWidget* child, QWidget* parent) : ThemedWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(child);
    // The margin is read from the theme now and again in appearanceChanged, so a theme switch
    // re-pads the child.
    refreshMargin();
}

void TradingPanelBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Fills the whole box, margins included, with the level-one panel background.
    painter.fillRect(rect(), toQColor(ApplicationTheme::panelOf(this, PanelThemeLevel::level1).backgroundColor));
}

void TradingPanelBox::appearanceChanged() {
    refreshMargin();
    ThemedWidget::appearanceChanged();
}

void TradingPanelBox::refreshMargin() {
    const int m = qRound(ApplicationTheme::of(this).margin);
    layout()->setContentsMargins(m, m, m, m);
}

TradingButtonCell::TradingButtonCell(QString text, IconData icon, const QWidget* context, std::function<void()> onTap)
    : text_(std::move(text)), icon_(icon), onTap_(std::move(onTap)) {
    const PanelThemeData& accent = ApplicationTheme::panelOf(context, PanelThemeLevel::accent);
    background_ = toQColor(accent.backgroundColor);
    hoverBackground_ = toQColor(accent.hover.color());
    // White text on the accent background. On hover, the text takes the default style's colour.
    style_ = ThemeManager::defaultTextStyle().withColor(colorFromArgb(0xFFFFFFFF));
    hoverStyle_ = ThemeManager::defaultTextStyle();
}

QSizeF TradingButtonCell::naturalSize() const {
    // An icon-only button is slightly wider than it is high: height + 4 wide by height high.
    if (text_.isEmpty()) return {height + 4, height};
    // A text button is as wide as its text plus padding on both sides. For example, a text
    // measuring 40.3 becomes 41 + 2 × paddingH.
    return {std::ceil(QFontMetricsF(style_.font()).horizontalAdvance(text_)) + 2 * paddingH, height};
}

QRectF TradingButtonCell::box(const QRectF& rect) const {
    const QSizeF size = naturalSize();
    const double width = std::min(size.width(), rect.width());
    // The button is left-aligned and vertically centred in the cell, and never wider than the
    // cell.
    return {rect.left(), rect.center().y() - height / 2, width, height};
}

void TradingButtonCell::paint(QPainter& painter, const QRectF& rect, const ExtCellPaintState& state) const {
    const QRectF b = box(rect);
    // Only the button's box counts for hover, not the rest of the cell.
    const bool hovered = state.hovers(b);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(hovered ? hoverBackground_ : background_);
    painter.drawRoundedRect(b, 3, 3);
    const TextStyle& style = hovered ? hoverStyle_ : style_;
    if (text_.isEmpty()) {
        // The icon path restores the painter first and hands the icon the chosen colour, so each
        // path restores exactly once.
        painter.restore();
        paintIcon(painter, icon_, b, 13, style.qcolor());
        return;
    }
    painter.setFont(style.font());
    painter.setPen(style.qcolor());
    painter.drawText(b, Qt::AlignCenter, text_);
    painter.restore();
}

bool TradingButtonCell::tap(const QPointF& position, const QRectF& rect) {
    // Returns false when there is no callback or the point lies outside the button. It returns
    // true only after the callback has run.
    if (!onTap_ || !box(rect).contains(position)) return false;
    onTap_();
    return true;
}

QString tradingText(const ThreeLanguageText& text, const QWidget* view) { return text.in(appLocalizationsOf(view)); }

TradingHeaderTitle::TradingHeaderTitle(ThreeLanguageText text, QWidget* parent) : ThemedWidget(parent), text_(text) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize TradingHeaderTitle::sizeHint() const {
    const QFontMetricsF metrics(ThemeManager::defaultTextStyle().font());
    // Sized to the full title in the default font; paintEvent elides it when the column is
    // narrower.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))), static_cast<int>(std::ceil(metrics.height()))};
}

void TradingHeaderTitle::paintEvent(QPaintEvent*) {
    const TextStyle style = ThemeManager::defaultTextStyle();
    QPainter painter(this);
    painter.setFont(style.font());
    painter.setPen(style.qcolor());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(style.font()).elidedText(text(), Qt::ElideRight, width()));
}

QWidget* buildTradingHeaderCell(const ExtDataColumn& column, const TradingColumnTitles& titles) {
    for (const auto& [id, text] : titles)
        if (id == column.id) return new TradingHeaderTitle(text);
    // No title for this column, so the caller falls back to its base header.
    return nullptr;
}

ExtendedDataTableOptions tradingTableOptions() {
    ExtendedDataTableOptions options;
    options.growColumnsToCells = true;
    return options;
}

void fitTradingColumnTitles(const std::vector<ExtDataColumnPtr>& columns, const TradingColumnTitles& titles) {
    const QFontMetricsF metrics(ThemeManager::defaultTextStyle().font());
    // The room the header needs besides the title: the sort arrow, the resize handle and 2 more
    // pixels.
    const double chrome = ReorderableColumnCell::arrowSize + ExtColumnHeaderGroup::handleWidth + 2;
    for (const auto& column : columns) {
        // Non-positive widths, used by the filler and button columns, are left as they are.
        if (column->width <= 0) continue;
        for (const auto& [id, text] : titles) {
            if (id != column->id) continue;
            double title = 0;
            for (const char* form : {text.en, text.fr, text.es})
                title = std::max(title, metrics.horizontalAdvance(QString::fromUtf8(form)));
            // Widths only grow. With a width of 66, a widest form of 70.2 and chrome of 20, the
            // column becomes ceil(90.2) = 91.
            column->width = std::max(column->width, std::ceil(title + chrome));
        }
    }
}

QString tradingAmountText(double value) {
    Formatter::PriceOptions options;
    options.removeLeadingZero = true;
    return Formatter::formatPrice(value, options);
}

// Big values are formatted through their double value.
QString tradingAmountText(const BigFloat& value) { return tradingAmountText(value.toDouble()); }

void showTradingErrorNotice(QWidget* view, const QString& message, Clock& clock) {
    // The message follows the localized error prefix.
    BriefNotice::show(view, tradingText(TradingPanelTexts::errorNotice, view) + message, BriefNotice::errorColor, clock);
}

}  // namespace zt
