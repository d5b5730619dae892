#pragma once

#include <QPointer>
#include <memory>
#include <vector>

#include "models/candles/InstrumentTimeframe.h"
#include "models/instruments/Ticker.h"
#include "presentation/theming/ThemedWidget.h"
#include "services/metrics/MetricModel.h"
#include "services/metrics/MetricsProvider.h"

class QHBoxLayout;

namespace zt {

class Cancellation;
class GlobalSignalCard;

// The signal cards of a ticker: it asks the global signals of the ticker and timeframe when it is
// made, shows a small spinner meanwhile, then the overview card ("General Signal" as its main
// signal, the others on the radar) followed by the given group cards, in a row that scrolls
// horizontally; "Error: " and the error, or "No data available" in their place. Closing the row
// cancels its request, which ends before the row is gone.
class GlobalSignalsRow : public ThemedWidget {
    Q_OBJECT
public:
    // The id of the overall signal among the global signals.
    static constexpr const char* generalSignalId = "General Signal";

    struct GroupCard {
        QString title;
        GlobalSignal main;
        std::vector<GlobalSignal> signalList;
    };

    GlobalSignalsRow(MetricsProvider& provider, Ticker ticker, InstrumentTimeframe timeframe,
                     std::vector<GroupCard> groups, QWidget* parent = nullptr);
    ~GlobalSignalsRow() override;

    bool isWaiting() const { return waiting_; }
    std::vector<GlobalSignalCard*> cards() const;
    // The text shown in place of the cards, if any.
    QString messageText() const;

private:
    static QCoro::Task<> load(QPointer<GlobalSignalsRow> self, MetricsProvider& provider, Ticker ticker,
                              InstrumentTimeframe timeframe, std::shared_ptr<Cancellation> closed);
    void showSignals(const std::vector<GlobalSignal>& signalList);
    void showMessage(QWidget* message);

    std::vector<GroupCard> groups_;
    QHBoxLayout* layout_;
    QWidget* content_ = nullptr;
    bool waiting_ = true;
    std::shared_ptr<Cancellation> closed_;
};

}  // namespace zt
