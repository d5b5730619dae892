/*
 * Builds the indicator controls from a TechnicalIndicatorController: a grouping dropdown, a strip
 * of nine timeframe buttons, and three rows of filter options inside a level-2 box. Each control
 * reads its state from the controller when it is built. When tapped, a control writes the change
 * to the controller and schedules a rebuild, which discards all controls and builds them again; no
 * control updates itself in place. The accessors' item lists are refilled on every rebuild, so
 * pointers taken from them hold only until the next change.
 */
#include "presentation/metrics/TechnicalIndicatorSelector.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "presentation/theming/ApplicationTheme.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/metrics/MetricsViewParts.h"
#include "presentation/metrics/MetricsViewTexts.h"
#include "presentation/metrics/TechnicalIndicatorController.h"

namespace zt {

namespace {

constexpr IconData kSelectorStackIcon{0xE53B};       // layers
constexpr IconData kSelectorRadioOn{0xE837};         // radio button checked
constexpr IconData kSelectorRadioOff{0xE836};        // radio button unchecked

// Uses the nearest panel's normal text style, or level 2's when no PanelTheme stands above the
// widget, at weight 700. Both the dropdown caption and the row labels use it.
TextStyle selectorBoldStyle(const QWidget* widget) {
    return ApplicationTheme::panelOrLevel(widget, PanelThemeLevel::level2).normal.withWeight(700);
}

// A filter box on the level-2 panel's decoration.
class SelectorFiltersBox : public QWidget {
protected:
    // Fills the whole widget with the level-2 panel background from the ambient theme's registry,
    // rounded with the application's corner radius, behind the three filter rows.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintPanelBox(painter, QRectF(rect()), ApplicationTheme::panelOf(this, PanelThemeLevel::level2),
                      ApplicationTheme::of(this));
    }
};

}  // namespace

const std::vector<InstrumentTimeframe>& TechnicalIndicatorSelector::timeframes() {
    // Built once on first call and shared by every caller; the strip shows its buttons in this
    // order.
    static const std::vector<InstrumentTimeframe> offered = {
        InstrumentTimeframe::m1, InstrumentTimeframe::m5, InstrumentTimeframe::m15,
        InstrumentTimeframe::h1, InstrumentTimeframe::h2, InstrumentTimeframe::d1,
        InstrumentTimeframe::d3, InstrumentTimeframe::w1, InstrumentTimeframe::M1};
    return offered;
}

// The labels of m1 and M1 differ only in letter case, 1m and 1M. Any timeframe not in the offered
// list gets an empty string.
QString TechnicalIndicatorSelector::timeframeLabel(InstrumentTimeframe timeframe) {
    switch (timeframe) {
        case InstrumentTimeframe::m1: return QStringLiteral("1m");
        case InstrumentTimeframe::m5: return QStringLiteral("5m");
        case InstrumentTimeframe::m15: return QStringLiteral("15m");
        case InstrumentTimeframe::h1: return QStringLiteral("1h");
        case InstrumentTimeframe::h2: return QStringLiteral("2h");
        case InstrumentTimeframe::d1: return QStringLiteral("1d");
        case InstrumentTimeframe::d3: return QStringLiteral("3d");
        case InstrumentTimeframe::w1: return QStringLiteral("1w");
        case InstrumentTimeframe::M1: return QStringLiteral("1M");
        default: return {};
    }
}

TechnicalIndicatorSelector::TechnicalIndicatorSelector(TechnicalIndicatorController& controller, QWidget* parent)
    : ThemedWidget(parent), controller_(controller) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

// An option counts as marked when its one-item toggle group has it toggled, which buildFiltersRow
// sets from the controller's selection.
bool TechnicalIndicatorSelector::isMarked(const ClickableItem* option) { return option->isToggled(); }

void TechnicalIndicatorSelector::rebuildLater() {
    // The tapped item is still in its event handler: the old controls go once it returns.
    QPointer<TechnicalIndicatorSelector> self(this);
    QTimer::singleShot(0, this, [self] {
        // The guard skips the rebuild if the selector was destroyed before the zero-delay timer
        // fired.
        if (self) self->rebuild();
    });
}

void TechnicalIndicatorSelector::rebuild() {
    // The old content is hidden at once so it stops showing. deleteLater defers its deletion to
    // the event loop, so a caller still inside one of its items does not go on running on a
    // deleted object.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    // The item lists and toggle groups are emptied first so that they hold only the new controls,
    // even though the old widgets live until deleteLater runs.
    timeframeItems_.clear();
    for (auto& row : options_) row.clear();
    optionToggles_.clear();
    content_ = new QWidget();
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* top = new QHBoxLayout();
    top->setSpacing(16);
    top->addWidget(buildGroupByDropdown());
    top->addWidget(buildTimeframeSelector());
    top->addStretch(1);
    column->addLayout(top);
    filtersBox_ = new SelectorFiltersBox();
    auto* rows = new QVBoxLayout(filtersBox_);
    rows->setContentsMargins(8, 8, 8, 8);
    rows->setSpacing(4);
    // One row per filter kind: 0 styles, 1 categories, 2 complexities, matching options_ and the
    // controller's first three groupings.
    for (int row = 0; row < 3; ++row) rows->addWidget(buildFiltersRow(row));
    column->addWidget(filtersBox_);
    layout_->addWidget(content_);
}

QWidget* TechnicalIndicatorSelector::buildGroupByDropdown() {
    auto* holder = new QWidget();
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(makeMetricsIcon(kSelectorStackIcon, 16));
    row->addWidget(new TextView(MetricsViewTexts::groupBy, selectorBoldStyle));
    ClickableItemOptions options;
    options.type = ClickableItemType::dropdown;
    options.height = 22;
    // The button shows the current grouping. Each menu entry uses the grouping text as both label
    // and value, so the chosen value goes straight to setGroupBy.
    options.text = controller_.groupBy();
    for (const QString& text : controller_.groupings()) {
        DropdownMenuItem item;
        item.value = text;
        item.text = text;
        options.dropdownItems.push_back(std::move(item));
    }
    QPointer<TechnicalIndicatorSelector> self(this);
    // Only the controller changes here; the deferred rebuild replaces the dropdown with one
    // showing the new grouping.
    options.onDropdownItemSelected = [self](const QVariant& value) {
        if (!self) return;
        self->controller_.setGroupBy(value.toString());
        self->rebuildLater();
    };
    groupBy_ = new ClickableItem(options);
    row->addWidget(groupBy_);
    return holder;
}

QWidget* TechnicalIndicatorSelector::buildTimeframeSelector() {
    auto* holder = new QWidget();
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto group = std::make_shared<ClickableItemGroup>();
    timeframeToggle_ = std::make_shared<ClickableItemToggleGroup>();
    const auto& offered = timeframes();
    // Stays -1 when the controller's timeframe is not offered. For example, h1 is at index 3, so
    // the fourth button is toggled.
    int marked = -1;
    QPointer<TechnicalIndicatorSelector> self(this);
    for (std::size_t i = 0; i < offered.size(); ++i) {
        if (offered[i] == controller_.timeframe()) marked = static_cast<int>(i);
        ClickableItemOptions options;
        options.type = ClickableItemType::button;
        options.text = timeframeLabel(offered[i]);
        options.group = group;
        options.toggleGroup = timeframeToggle_;
        options.paddingh = 6;
        const InstrumentTimeframe timeframe = offered[i];
        // Each button captures its own timeframe by value, so the tap reports it without looking
        // up the strip.
        options.onTap = [self, timeframe](QPointF) {
            if (!self) return;
            self->controller_.setTimeframe(timeframe);
            self->rebuildLater();
        };
        auto* item = new ClickableItem(options);
        timeframeItems_.push_back(item);
        row->addWidget(item);
    }
    for (ClickableItem* item : timeframeItems_) group->items.emplace_back(item);
    timeframeToggle_->setToggleIndex(marked);
    return holder;
}

QWidget* TechnicalIndicatorSelector::buildFiltersRow(int rowIndex) {
    auto* holder = new QWidget();
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The row label is the controller's grouping at this row's index, and the tap handler keeps
    // this text to pick its filter.
    const QString grouping = controller_.groupings()[rowIndex];
    auto* label = new TextView(grouping, selectorBoldStyle);
    label->setFixedWidth(static_cast<int>(labelColumnWidth));
    row->addWidget(label);
    const QStringList& values = rowIndex == 0   ? controller_.styleOptions()
                                : rowIndex == 1 ? controller_.categoryOptions()
                                                : controller_.complexityOptions();
    const QSet<QString>& selected = rowIndex == 0   ? controller_.selectedStyles()
                                    : rowIndex == 1 ? controller_.selectedCategories()
                                                    : controller_.selectedComplexities();
    QPointer<TechnicalIndicatorSelector> self(this);
    for (const QString& value : values) {
        const bool on = selected.contains(value);
        // Each option gets its own single-item toggle group, so options toggle independently and
        // several can be marked in one row; index 0 marks it, -1 leaves it unmarked.
        auto toggle = std::make_shared<ClickableItemToggleGroup>();
        optionToggles_.push_back(toggle);
        ClickableItemOptions options;
        options.text = value;
        // The radio icon is fixed at build time from the selection; a tap changes it only through
        // the rebuild that follows.
        options.leftIcon = on ? kSelectorRadioOn : kSelectorRadioOff;
        options.toggleGroup = toggle;
        options.onTap = [self, grouping, value](QPointF) {
            if (!self) return;
            TechnicalIndicatorController& c = self->controller_;
            // The row's toggle is chosen by its grouping text.
            if (grouping == c.groupings()[0]) c.toggleStyleFilter(value);
            else if (grouping == c.groupings()[1]) c.toggleCategoryFilter(value);
            else if (grouping == c.groupings()[2]) c.toggleComplexityFilter(value);
            self->rebuildLater();
        };
        auto* item = new ClickableItem(options);
        toggle->setToggleIndex(on ? 0 : -1);
        // 100 px, or the option's own width when its text needs more.
        item->setMinimumWidth(static_cast<int>(optionWidth));
        options_[rowIndex].push_back(item);
        row->addWidget(item);
    }
    // The stretch keeps the options left-aligned at their minimum width instead of spreading them
    // across the row.
    row->addStretch(1);
    return holder;
}

// Paints nothing itself: the filter box draws its own background and the children draw the rest.
void TechnicalIndicatorSelector::paintEvent(QPaintEvent*) {}

}  // namespace zt
