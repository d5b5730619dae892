/*
 * Shared building blocks of the journal gadgets: colours and text styles picked by a tone, text
 * cells, amount text, three-way sort comparisons, widening of column titles, the gadget frame and
 * a strip of toggle buttons. The tone functions chain: journalTextCell takes its style from
 * journalCellStyle, which takes its colour from journalToneColor, so up and down follow the
 * theme's candle colours and normal follows the row. No function here keeps state of its own;
 * everything comes from the theme, the arguments or the widget passed in.
 */
#include "presentation/gadgets/JournalTableCells.h"

#include "core/formatters/Formatter.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/datatable/ExtDataTableHeader.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

namespace zt {

// The normal tone, and any value the switch does not list, falls through to the row's colour
// unchanged; the candle style is read at each call.
QColor journalToneColor(JournalCellTone tone, const QColor& rowColor) {
    switch (tone) {
    case JournalCellTone::up: return toQColor(ThemeManager::candleSticksStyle().upColor);
    case JournalCellTone::down: return toQColor(ThemeManager::candleSticksStyle().downColor);
    case JournalCellTone::normal: break;
    }
    return rowColor;
}

TextStyle journalCellStyle(JournalCellTone tone, const QColor& rowColor) {
    return ThemeManager::defaultTextStyle().withColor(Color::fromQColor(journalToneColor(tone, rowColor)));
}

// Zero counts as up, since both 0.0 and -0.0 compare >= 0; NaN fails the test and gets down.
JournalCellTone journalSignTone(double value) { return value >= 0 ? JournalCellTone::up : JournalCellTone::down; }

ExtCellPtr journalTextCell(QString text, JournalCellTone tone, const QColor& rowColor) {
    return std::make_unique<ExtTextCell>(std::move(text), journalCellStyle(tone, rowColor));
}

// The symbol is set only when given, so an empty one leaves the formatter's own default in
// options.
QString journalAmountText(double value, const QString& symbol) {
    Formatter::PriceOptions options;
    options.removeLeadingZero = true;
    if (!symbol.isEmpty()) options.symbol = symbol;
    return Formatter::formatPrice(value, options);
}

int journalCompareNumbers(double a, double b) {
    // Not a number sorts after every number.
    const bool aNan = std::isnan(a), bNan = std::isnan(b);
    // Results are -1, 0 or 1: (NaN, 3) gives 1, (3, NaN) gives -1 and two NaNs give 0, so NaNs end
    // up together at the end of an ascending sort.
    if (aNan || bNan) return aNan == bNan ? 0 : (aNan ? 1 : -1);
    return a < b ? -1 : (b < a ? 1 : 0);
}

// QString::compare returns any signed int and is case-sensitive by default; the sign is folded to
// -1, 0 or 1 to match journalCompareNumbers.
int journalCompareTexts(const QString& a, const QString& b) {
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void journalFitColumnTitles(std::vector<ExtDataColumnPtr>& columns, const QWidget* context) {
    const QFontMetricsF metrics(ThemeManager::defaultTextStyle().font());
    for (const ExtDataColumnPtr& column : columns) {
        // Untitled columns and those without a positive width are skipped and keep their width as
        // is.
        if (column->title.isEmpty() || column->width <= 0) continue;
        // The title in every language: the table is often built before it joins its scope, and
        // the language may change while it is shown.
        double title = metrics.horizontalAdvance(column->title.resolve(context));
        // The widget's own resolution is measured first, then the three fixed languages; the
        // widest of them is kept.
        for (const AppLocalizations* texts :
             {&AppLocalizations::english(), &AppLocalizations::french(), &AppLocalizations::spanish()})
            title = std::max(title, metrics.horizontalAdvance(column->title.resolve(*texts)));
        // Room for the sort arrow and, when the column resizes, its handle.
        const double needed = std::ceil(title) + 1 + ReorderableColumnCell::arrowSize +
                              (column->resizable ? ExtColumnHeaderGroup::handleWidth : 0);
        // Columns only grow: a widest title of 60.2 px needs 61 + 1 + arrowSize, plus handleWidth
        // when resizable; a column already that wide keeps its width.
        if (needed > column->width) column->width = needed;
    }
}

// The gadget's box layout is reused when it has one; otherwise a vertical layout is created on it.
// The header and the 25 px gap are appended in that order, so content added afterwards lands below
// them.
TextView* journalGadgetFrame(QWidget* gadget, LocalizedText title, QWidget* tools) {
    auto* box = qobject_cast<QBoxLayout*>(gadget->layout());
    if (!box) box = new QVBoxLayout(gadget);
    box->setContentsMargins(10, 10, 10, 10);
    box->setSpacing(0);
    auto* header = new QWidget();
    // The title row keeps its height at the top; the gadget's content takes the rest.
    header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* titleView = new TextView(std::move(title), [](const QWidget* w) {
        return ApplicationTheme::chartOf(w).title.withSize(16).withWeight(700);
    });
    row->addWidget(titleView);
    row->addStretch(1);
    // Without tools the stretch leaves the title alone at the left of the row.
    if (tools) row->addWidget(tools);
    box->addWidget(header);
    box->addSpacing(25);
    // The title view is handed back so the caller can reach it after the frame is built.
    return titleView;
}

// All buttons share one ClickableItemGroup, while each has its own toggle group, so one button's
// toggled state never moves another's. toggled is read only while building.
QWidget* journalToggleStrip(const std::vector<LocalizedText>& texts, const std::function<bool(int)>& toggled,
                            const std::function<void(int)>& onTap, std::vector<ClickableItem*>* buttons) {
    auto* strip = new QWidget();
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    auto group = std::make_shared<ClickableItemGroup>();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const int index = static_cast<int>(i);
        auto toggle = std::make_shared<ClickableItemToggleGroup>();
        // A one-member group: toggled at index 0, none at -1.
        toggle->setToggleIndex(toggled(index) ? 0 : -1);
        ClickableItemOptions options;
        options.text = texts[i];
        options.group = group;
        options.toggleGroup = toggle;
        // onTap is copied into each button's handler along with its index; the tap point is
        // dropped.
        options.onTap = [onTap, index](QPointF) { onTap(index); };
        auto* button = new ClickableItem(std::move(options));
        row->addWidget(button);
        // Buttons are appended in the order of texts, so the i-th added button answers to
        // texts[i]; the vector is appended to, not cleared.
        if (buttons) buttons->push_back(button);
    }
    return strip;
}

}  // namespace zt
