#pragma once

#include <QHBoxLayout>
#include <QPointer>
#include <functional>
#include <memory>

#include "core/stream/BroadcastStream.h"
#include "models/user_context/ChartingSectionContext.h"
#include "pages/workspace/charting/ReplayWidget.h"
#include "pages/workspace/charting/TickerInfoButtons.h"
#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/tradingwidget/trading_widget/TradingWidgetController.h"
#include "services/brokers/BrokerSupport.h"

namespace zt {

class FeaturesTourService;

// What the chart toolbar works with.
struct TradingTabToolbarServices {
    BroadcastStream<RepositoryEvent>* repositoryEvents = nullptr;
    // What the first connector of that broker id offers; none when no connector has that id.
    std::function<const BrokerSupport*(const QString& brokerId)> brokerSupport;
    // The section whose bookmarked timeframes the toolbar shows; none: no bookmarks.
    std::function<std::shared_ptr<ChartingSectionContext>()> section;
    TickerInfoButtonsServices tickerInfo;
    // Wraps the bid and ask buttons as the target of their tour step; none: they stand alone.
    FeaturesTourService* tour = nullptr;
    ReplayWidget::RandomSource random;
};

// The toolbar along the top of a chart: zoom in and out, "Auto fit", the replay controls, the
// bid and ask buttons and, at the right end, the bookmarked timeframes and the menu of every
// timeframe the chart's broker offers. It keeps the chart's timeframe within what the broker
// offers: an unknown one becomes the broker's default, d1. Narrower than the row with every
// label, "Auto fit" and the replay controls show their icons alone, their labels as tooltips.
class TradingTabToolbar : public ThemedWidget {
    Q_OBJECT
public:
    TradingTabToolbar(TradingWidgetControllerPtr controller, TradingTabToolbarServices services, QWidget* parent = nullptr);

    // The timeframes offered now.
    const std::vector<InstrumentTimeframe>& timeframes() const { return timeframes_; }
    ClickableItem* zoomInButton() const { return zoomIn_; }
    ClickableItem* zoomOutButton() const { return zoomOut_; }
    ClickableItem* autoFitButton() const { return autoFit_; }
    ReplayWidget* replayWidget() const { return replay_; }
    const std::vector<ClickableItem*>& bookmarkButtons() const { return bookmarks_; }
    ClickableItem* timeframeMenu() const { return menu_; }
    int bookmarkToggleIndex() const { return bookmarkToggle_ ? bookmarkToggle_->toggleIndex() : -1; }

    void onSelectTimeframe(InstrumentTimeframe timeframe);
    void onTapTimeframeBookmark(InstrumentTimeframe timeframe);
    // The menu's entries: one per offered timeframe with its bookmark icon.
    std::vector<DropdownMenuItem> timeframeMenuItems();
    // Works the offered timeframes out again and rebuilds the row.
    void redraw();
    // The width of the row with every label shown.
    int fullWidth() const;
    bool isCompact() const { return autoFit_ && !autoFit_->isTextShown(); }

protected:
    void appearanceChanged() override;
    // Shown in a scope of another language than the one it was built in: built again.
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A part of the row changed its size: the labels are fitted again.
    bool event(QEvent* event) override;

private:
    void updateTimeframes();
    void buildRow();
    // Shows the labels when the row with them fits, else hides those that may go.
    void fitRow();
    void onUserContextEvent(const RepositoryEvent& event);

    TradingWidgetControllerPtr controller_;
    TradingTabToolbarServices services_;
    std::vector<InstrumentTimeframe> timeframes_;
    QString builtLanguage_;
    QHBoxLayout* row_ = nullptr;
    ClickableItem* zoomIn_ = nullptr;
    ClickableItem* zoomOut_ = nullptr;
    ClickableItem* autoFit_ = nullptr;
    ReplayWidget* replay_ = nullptr;
    QWidget* tickerInfo_ = nullptr;
    std::vector<ClickableItem*> bookmarks_;
    ClickableItem* menu_ = nullptr;
    std::shared_ptr<ClickableItemToggleGroup> autoFitToggle_, bookmarkToggle_;
    StreamSubscription subscription_;
};

}  // namespace zt
