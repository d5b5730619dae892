#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

#include "models/candles/InstrumentTimeframe.h"
#include "presentation/theming/ThemedWidget.h"

namespace zt {

class TradingWidgetController;
struct ChartPalette;

// The times the time row labels: every few bars (31 below candle width 3, 19 below 5, 13
// below 7, else 9), starting at the slot scrollIndex modulo that count, so that a label stays
// on its bar while the view scrolls.
struct TimeRowLabels {
    static int every(double candleWidth);
    // The label times (epoch ms) of a row rowWidth wide.
    static std::vector<qint64> times(double candleWidth, int scrollIndex, qint64 leftTime, InstrumentTimeframe timeframe,
                                     double rowWidth);
    // The left edge of a label textWidth wide: centred on its tick at tickX, shifted to stay
    // inside a row rowWidth wide.
    static double labelLeft(double tickX, double textWidth, double rowWidth);
};

// The 20-px time row under the sub-windows: a time or date label every few bars with a short
// tick above it, painted directly (no child views). It repaints when what it shows changes.
class TimeRowWidget : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 20;

    explicit TimeRowWidget(std::shared_ptr<TradingWidgetController> controller, QWidget* parent = nullptr);

    // Called before painting: lets the owner bring the time mapping up to date.
    std::function<void()> beforePaint;
    // Repaints when the controller's view of time changed since the last paint.
    void refresh();
    // The boxes of the labels painted now, left to right, in the row's coordinates.
    std::vector<QRectF> labelBoxes() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Key {
        double candleWidth;
        int scrollIndex;
        qint64 leftTime;
        double ratio;
        InstrumentTimeframe timeframe;
        int width;
        bool operator==(const Key&) const = default;
    };
    struct PlacedLabel {
        double tickX;
        QString text;
        QRectF box;
        bool shifted;  // off its tick, to stay inside the row
    };
    Key keyNow() const;
    // The labels in view; a label shifted inside the row that would cover its neighbour is left out.
    std::vector<PlacedLabel> placedLabels(const ChartPalette& palette) const;

    std::shared_ptr<TradingWidgetController> controller_;
    std::optional<Key> painted_;
};

}  // namespace zt
