#pragma once

#include <QImage>
#include <QString>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorDrawingCommand.h"

class QPainter;
class QThreadPool;

namespace zt {

class IndicatorGlyphs;
class SubWindowSnapshot;

// Sets of glyphs kept from paint to paint, one lent to each painting thread at a time: loading
// a raw font reads the font file. All are made anew when the application's font changes.
class IndicatorGlyphsShelf {
public:
    IndicatorGlyphsShelf();
    ~IndicatorGlyphsShelf();
    IndicatorGlyphsShelf(const IndicatorGlyphsShelf&) = delete;
    IndicatorGlyphsShelf& operator=(const IndicatorGlyphsShelf&) = delete;

    std::unique_ptr<IndicatorGlyphs> take();
    void giveBack(std::unique_ptr<IndicatorGlyphs> glyphs);

private:
    std::mutex mutex_;
    QString font_;  // the application's, when the sets were made
    std::vector<std::unique_ptr<IndicatorGlyphs>> free_;
};

// Paints the primitives of several indicators side by side. Each canvas's parts (one per
// indicator, in order) are cut into a few runs of neighbouring parts of about equal cost; the
// first run paints straight onto the canvas and each other one into a clear layer of the
// canvas's size, and the layers are then laid over the canvas in order, so the result is the
// one of painting every part in turn. A canvas that is not an image, or that blends in any way
// but plainly, gets its parts painted in turn on the calling thread. Runs are cut by the parts'
// last paint times: a canvas gets as many runs (up to four) as it holds threads' shares of the
// whole paint, and a part heavier than a share is cut into pieces by its number of primitives.
class IndicatorLayerPainter {
public:
    struct Part {
        std::span<const IndicatorDrawingCommandPtr> commands;  // painted in order
        double cost = 0;        // the part's last paint time in ms (0 when not known)
        double measured = 0;    // this paint's time in ms, filled in
    };
    struct Canvas {
        QPainter* canvas = nullptr;
        const SubWindowSnapshot* snapshot = nullptr;
        std::vector<Part> parts;
        bool clearFirst = false;  // made transparent by the thread that paints onto it
    };

    // At most this many runs per canvas.
    static constexpr size_t kMaxRuns = 4;
    // The least share of a run, in ms of painting.
    static constexpr double kLeastRunMs = 1.0;

    // Paints every canvas; each part's `measured` is filled in.
    void paint(QThreadPool& pool, std::vector<Canvas>& canvases);
    // Paints the canvas's parts in turn on the calling thread (any thread).
    void paintInTurn(Canvas& canvas);
    // The first part of each run when `costs` are cut into at most `runs` runs of neighbours
    // of about equal total; parts of unknown (zero) cost count alike.
    static std::vector<size_t> runStarts(const std::vector<double>& costs, size_t runs);

private:
    IndicatorGlyphsShelf glyphs_;
    std::vector<QImage> spare_;  // the layers of the last paint, for the next one
};

}  // namespace zt
