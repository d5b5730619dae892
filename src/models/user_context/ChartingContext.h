#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "core/enums/EnumInfo.h"
#include "core/json/Json.h"
#include "models/candles/InstrumentTimeframe.h"
#include "models/addin/drawing/DrawingContext.h"
#include "models/instruments/Instrument.h"
#include "models/user_context/RepositoryEvent.h"
#include "models/user_context/SubWindowContext.h"
#include "models/user_context/UserContextEnvironment.h"
#include "models/user_context/IndicatorsContext.h"

namespace zt {

ZT_ENUM(ChartingType, japanese_candlestick, hollow_candlestick, line, line_markers, area, heikin_ashi, ohlc, oc, hl,
        kagi, step_line)

// One chart: its instrument, timeframe, style, candle width, panes, drawings and indicators.
// Its setters are where chart state changes: each change posts its event on the sink. Charts
// are shared (events carry them), so they are made by create() only.
class ChartingContext : public std::enable_shared_from_this<ChartingContext> {
public:
    // A chart with the defaults (a new time-based id, Instrument::invalid(), d1, Japanese
    // candlesticks, candle width 6) and no panes.
    static std::shared_ptr<ChartingContext> create(RepositoryEventSinkPtr events = {});
    // The same with one price pane: height 100, visual order 0, no price scale, no indicator.
    static std::shared_ptr<ChartingContext> createWithPricePane(RepositoryEventSinkPtr events = {});

    const QString& id() const { return id_; }

    // None only while a new chart of a view is being set up.
    const InstrumentPtr& currentInstrument() const { return currentInstrument_; }
    // When the instrument differs (ticker equality): stores it, puts the first pane back to
    // automatic fit (priceScaleChanged) and posts tickerChanged with this chart.
    void setCurrentInstrument(InstrumentPtr instrument);

    InstrumentTimeframe currentTimeframe() const { return currentTimeFrame_; }
    // When the timeframe differs: stores it, puts the first pane back to automatic fit and posts
    // timeframeChanged with this chart.
    void setCurrentTimeframe(InstrumentTimeframe timeframe);

    ChartingType chartingType() const { return chartType_; }
    // Stores the style and posts chartingTypeChanged with this chart, also when it is unchanged.
    void setChartingType(ChartingType type);

    double candleWidth = 6;
    std::vector<SubWindowContextPtr> subWindowsContext;  // the first is the price pane
    DrawingContext drawingContext;
    IndicatorsContext indicatorsContext;

    // An instrument other than Instrument::invalid() with a symbol.
    bool isValid() const;
    std::vector<DrawingCommandPtr> findSelection() const { return drawingContext.findSelection(); }
    // The instrument's text, or "none".
    QString toString() const;
    // Whether the chart carries drawings or indicators, which its view keeps when it is saved.
    bool holdsContent() const { return !drawingContext.commands.empty() || !indicatorsContext.contexts.empty(); }

    // Gives a chart without a price pane (a pane with no indicator key) a price pane in front
    // of its other panes; true when one was added.
    bool ensurePricePane();

    // Raises JsonFieldError when "id" or "candleWidth" is absent or "indicatorsContext" or
    // "drawingContext" cannot be read. A pane that does not read is logged and skipped; a chart
    // left without its price pane gets a new one.
    static std::shared_ptr<ChartingContext> fromJson(const Json& map, const UserContextEnvironment& environment);
    Json toJson() const;

    const RepositoryEventSinkPtr& events() const { return events_; }

private:
    friend class ChartingView;

    explicit ChartingContext(RepositoryEventSinkPtr events);
    // Stores the instrument without announcing it: a view setting up a new chart.
    void setCurrentInstrumentSilently(InstrumentPtr instrument) { currentInstrument_ = std::move(instrument); }
    void resetPriceScale();
    void post(RepositoryEventType type);

    RepositoryEventSinkPtr events_;
    QString id_;
    InstrumentPtr currentInstrument_;
    InstrumentTimeframe currentTimeFrame_ = InstrumentTimeframe::d1;
    ChartingType chartType_ = ChartingType::japanese_candlestick;
};

using ChartingContextPtr = std::shared_ptr<ChartingContext>;

}  // namespace zt
