#pragma once

#include <QPointer>
#include <memory>
#include <vector>

#include "models/candles/InstrumentTimeframe.h"
#include "presentation/theming/ThemedWidget.h"

class QVBoxLayout;

namespace zt {

class ClickableItem;
class ClickableItemToggleGroup;
class TechnicalIndicatorController;

// The controls of a technical indicator controller: the grouping dropdown, the timeframe strip
// and the three rows of filter options. It rebuilds from the controller after each change.
class TechnicalIndicatorSelector : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr double labelColumnWidth = 150;
    static constexpr double optionWidth = 100;
    // The timeframes offered, labelled 1m 5m 15m 1h 2h 1d 3d 1w 1M.
    static const std::vector<InstrumentTimeframe>& timeframes();
    static QString timeframeLabel(InstrumentTimeframe timeframe);

    explicit TechnicalIndicatorSelector(TechnicalIndicatorController& controller, QWidget* parent = nullptr);

    ClickableItem* groupByButton() const { return groupBy_; }
    const std::vector<ClickableItem*>& timeframeItems() const { return timeframeItems_; }
    ClickableItemToggleGroup* timeframeToggle() const { return timeframeToggle_.get(); }
    // The options of filter row 0 (styles), 1 (categories) or 2 (complexities).
    const std::vector<ClickableItem*>& options(int row) const { return options_[row]; }
    // Whether an option shows its filled mark.
    static bool isMarked(const ClickableItem* option);

    void rebuild();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildGroupByDropdown();
    QWidget* buildTimeframeSelector();
    QWidget* buildFiltersRow(int row);
    void rebuildLater();

    TechnicalIndicatorController& controller_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    QWidget* filtersBox_ = nullptr;
    ClickableItem* groupBy_ = nullptr;
    std::vector<ClickableItem*> timeframeItems_;
    std::shared_ptr<ClickableItemToggleGroup> timeframeToggle_;
    std::vector<ClickableItem*> options_[3];
    std::vector<std::shared_ptr<ClickableItemToggleGroup>> optionToggles_;
};

}  // namespace zt
