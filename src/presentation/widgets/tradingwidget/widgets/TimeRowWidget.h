#pragma once

#include <QImage>
#include <QStaticText>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <memory>
#include <unordered_map>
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
    // Paints the row's picture now when what it shows changed: its repaint then only copies it.
    void paintAhead();
    // How many label faces a paint had to lay out, not finding them laid out ahead (tests).
    int facesMadeInPaints() const { return facesMadeInPaints_; }
    // Whether the faces of the next bar's labels are still to be laid out (tests).
    bool facesAheadPending() const { return facesAhead_->isActive(); }
    // How long after a paint the faces of the next bar's labels are laid out.
    static constexpr int facesAheadMs = 100;

protected:
    void paintEvent(QPaintEvent* event) override;
    void appearanceChanged() override;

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
    // A label's text, its size and its laid-out glyphs. A new bar or a scroll shows mostly the
    // labels shown before: they are kept by time while the timeframe, language and font stay.
    struct LabelFace {
        QString text;
        QSizeF size;
        QStaticText glyphs;
    };
    struct FacesKey {
        InstrumentTimeframe timeframe;
        QString language;
        QString font;
        bool operator==(const FacesKey&) const = default;
    };
    struct PlacedLabel {
        double tickX;
        const LabelFace* face;
        QRectF box;
        bool shifted;  // off its tick, to stay inside the row
    };
    Key keyNow() const;
    // The labels in view; a label shifted inside the row that would cover its neighbour is left out.
    // The faces are those of the labels placed last: a face placed is valid until the next call.
    std::vector<PlacedLabel> placedLabels(const ChartPalette& palette) const;
    const LabelFace& faceOf(qint64 time, const ChartPalette& palette,
                            std::unordered_map<qint64, LabelFace>& placed) const;
    LabelFace makeFace(qint64 time, const ChartPalette& palette) const;
    // What the faces laid out are valid for, and the times of the labels in view, as things are now.
    FacesKey facesKeyNow(const ChartPalette& palette) const;
    std::vector<qint64> labelTimes() const;
    // Lays out the faces of the labels a new bar will show, each a bar later than one shown now.
    void prepareFacesAhead();

    bool pictureShowsNow() const;
    void paintPicture();

    std::shared_ptr<TradingWidgetController> controller_;
    QImage picture_;              // the row as last painted
    std::optional<Key> painted_;  // what it shows
    mutable std::optional<FacesKey> facesKey_;
    mutable std::unordered_map<qint64, LabelFace> faces_;  // of the labels placed last, and ahead
    mutable int facesMadeInPaints_ = 0;
    QTimer* facesAhead_;
};

}  // namespace zt
