#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/concurrency/ParallelJobs.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorDrawingCommand.h"

class QPainter;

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
    QFont font_;  // the application's, when the sets were made
    std::vector<std::unique_ptr<IndicatorGlyphs>> free_;
};

// Makes images transparent for painting anew. What each image's last paint here may have touched
// is kept, rows from and to, under the image's cache key, which any other change of the image
// moves: an image that comes back as it was painted has just those rows cleared.
class IndicatorLayerClearing {
public:
    // Clears an image of the ARGB32 premultiplied format.
    void clear(QImage& image);
    // The rows the image's last paint noted here touched at most, while it is as that paint left it.
    std::optional<std::pair<int, int>> touched(const QImage& image);
    // Notes the rows [top, bottom) the image's paint touched at most; none: any.
    void painted(const QImage& image, std::optional<std::pair<int, int>> rows);
    // The rows the primitives, painted onto the painter's device for the snapshot, touch at most.
    static std::optional<std::pair<int, int>> rowsOf(std::span<const IndicatorDrawingCommandPtr> commands,
                                                     const SubWindowSnapshot& snapshot, const QPainter& painter);

private:
    struct Painted {
        qint64 image = 0;  // its cache key
        int top = 0, bottom = 0;
    };
    static constexpr size_t kKept = 16;  // two images of a few panes
    std::mutex mutex_;
    std::vector<Painted> painted_;  // the latest last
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
    void paint(const Workers& workers, std::vector<Canvas>& canvases);
    // Paints the canvas's parts in turn on the calling thread (any thread).
    void paintInTurn(Canvas& canvas);
    // The first part of each run when `costs` are cut into at most `runs` runs of neighbours
    // of about equal total; parts of unknown (zero) cost count alike.
    static std::vector<size_t> runStarts(const std::vector<double>& costs, size_t runs);

private:
    IndicatorGlyphsShelf glyphs_;
    std::vector<QImage> spare_;  // the layers of the last paint, for the next one
    IndicatorLayerClearing layerClearing_;  // of those layers
};

}  // namespace zt
