#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorLayerPainter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QThreadPool>
#include <QTransform>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

#include "core/concurrency/ParallelJobs.h"
#include "models/addin/SubWindowSnapshot.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorGlyphs.h"

namespace zt {

namespace {

bool paintsAlongside(const QPainter& canvas) {
    return canvas.device() && canvas.device()->devType() == QInternal::Image &&
           canvas.compositionMode() == QPainter::CompositionMode_SourceOver && canvas.opacity() == 1.0;
}

// A piece of a part: the whole part, or a share of a part too heavy for one run.
struct Piece {
    size_t part = 0;
    std::span<const IndicatorDrawingCommandPtr> commands;
    double cost = 0;
    double measured = 0;
};

double costOf(const IndicatorLayerPainter::Canvas& canvas) {
    double total = 0;
    for (const IndicatorLayerPainter::Part& part : canvas.parts) total += std::max(0.0, part.cost);
    return total;
}

// The canvas's parts as pieces, a part that costs more than a thread's share cut into pieces of
// about that share by their number of primitives.
std::vector<Piece> piecesOf(const IndicatorLayerPainter::Canvas& canvas, double share) {
    std::vector<Piece> pieces;
    for (size_t p = 0; p < canvas.parts.size(); ++p) {
        const IndicatorLayerPainter::Part& part = canvas.parts[p];
        const size_t n = part.commands.size();
        // Parts hold one primitive at least, so every piece does too.
        const size_t cuts = share > 0 && part.cost > share ? std::min<size_t>(n, size_t(std::ceil(part.cost / share))) : 1;
        for (size_t k = 0; k < cuts; ++k) {
            const size_t begin = n * k / cuts, end = n * (k + 1) / cuts;
            pieces.push_back({p, part.commands.subspan(begin, end - begin), part.cost / double(cuts), 0});
        }
    }
    return pieces;
}

// What a layer copies of its canvas, read before any run paints onto the canvas.
struct LayerSetup {
    QSize size;
    qreal ratio = 1;
    QPainter::RenderHints hints;
    QTransform transform;
    std::optional<QPainterPath> clip;

    static LayerSetup of(const QPainter& canvas) {
        const auto& device = static_cast<const QImage&>(*canvas.device());
        LayerSetup setup{device.size(), device.devicePixelRatio(), canvas.renderHints(), canvas.transform(), std::nullopt};
        if (canvas.hasClipping()) setup.clip = canvas.clipPath();
        return setup;
    }
};

// A run of pieces over one canvas: onto the canvas itself, or into a layer of its own.
struct Run {
    IndicatorGlyphsShelf* shelf = nullptr;
    IndicatorLayerPainter::Canvas* target = nullptr;
    bool alongside = false;  // painted on a pool thread, not in turn here
    std::span<Piece> pieces;
    QImage* layer = nullptr;  // none: straight onto the canvas
    LayerSetup setup;
    IndicatorLayerClearing* clearing = nullptr;  // of the layers
    std::optional<std::pair<int, int>> rows;     // of the layer this paint touched at most; none: any

    void paint() {
        if (!layer) {
            if (target->clearFirst) clear(*target->canvas);
            paintPieces(*target->canvas);
            return;
        }
        if (layer->size() != setup.size || layer->format() != QImage::Format_ARGB32_Premultiplied)
            *layer = QImage(setup.size, QImage::Format_ARGB32_Premultiplied);
        layer->setDevicePixelRatio(setup.ratio);
        clearing->clear(*layer);
        QPainter painter(layer);
        painter.setRenderHints(setup.hints);
        painter.setTransform(setup.transform);
        if (setup.clip) painter.setClipPath(*setup.clip);
        paintPieces(painter);
        for (const Piece& piece : pieces) {
            const auto own = IndicatorLayerClearing::rowsOf(piece.commands, *target->snapshot, painter);
            if (!own) {
                rows.reset();
                break;
            }
            rows = rows ? std::pair(std::min(rows->first, own->first), std::max(rows->second, own->second)) : *own;
        }
        painter.end();
        clearing->painted(*layer, rows);
    }

    static void clear(QPainter& canvas) {
        canvas.save();
        canvas.resetTransform();
        canvas.setClipping(false);
        canvas.setRenderHint(QPainter::Antialiasing, false);  // no edge pixel left half cleared
        canvas.setCompositionMode(QPainter::CompositionMode_Source);
        const QPaintDevice& device = *canvas.device();
        canvas.fillRect(QRectF(QPointF(0, 0), QSizeF(device.width(), device.height()) / device.devicePixelRatio()),
                        Qt::transparent);
        canvas.restore();
    }

    void paintPieces(QPainter& canvas) {
        const SubWindowSnapshot& snapshot = *target->snapshot;
        std::unique_ptr<IndicatorGlyphs> glyphs = shelf->take();
        for (Piece& piece : pieces) {
            const auto start = std::chrono::steady_clock::now();
            for (const IndicatorDrawingCommandPtr& command : piece.commands)
                if (command->indicatorKey == snapshot.indicatorKey) command->draw(snapshot, canvas, glyphs.get());
            piece.measured = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
        shelf->giveBack(std::move(glyphs));
    }

    void layOver() const {
        QPainter& canvas = *target->canvas;
        canvas.save();
        canvas.resetTransform();
        canvas.setClipping(false);
        // The rows this paint left untouched are clear: laid over, they would change nothing.
        if (rows && layer->devicePixelRatio() == 1) {
            const QRect touched = QRect(0, rows->first, layer->width(), rows->second - rows->first) & layer->rect();
            if (!touched.isEmpty()) canvas.drawImage(touched.topLeft(), *layer, touched);
        } else {
            canvas.drawImage(QPointF(0, 0), *layer);
        }
        canvas.restore();
    }
};

}  // namespace

std::optional<std::pair<int, int>> IndicatorLayerClearing::touched(const QImage& image) {
    std::lock_guard lock(mutex_);
    const qint64 key = image.cacheKey();
    const auto found = std::find_if(painted_.begin(), painted_.end(), [key](const Painted& p) { return p.image == key; });
    if (found == painted_.end()) return std::nullopt;
    return std::pair(found->top, found->bottom);
}

void IndicatorLayerClearing::clear(QImage& image) {
    std::optional<Painted> last;
    {
        std::lock_guard lock(mutex_);
        const qint64 key = image.cacheKey();
        const auto found = std::find_if(painted_.begin(), painted_.end(), [key](const Painted& p) { return p.image == key; });
        if (found != painted_.end()) {
            last = *found;
            painted_.erase(found);
        }
    }
    // Transparent is all bits clear in this format. An image whose lines are longer than its
    // pixels (a window into wider ones) is cleared line by line, its pixels only.
    const int top = last ? std::clamp(last->top, 0, image.height()) : 0;
    const int bottom = last ? std::clamp(last->bottom, top, image.height()) : image.height();
    if (bottom <= top) return;
    const size_t pixels = size_t(image.width()) * size_t(image.depth() / 8);
    uchar* first = image.scanLine(top);
    const qsizetype line = image.bytesPerLine();
    if (size_t(line) == pixels) {
        std::memset(first, 0, pixels * size_t(bottom - top));
        return;
    }
    for (int y = 0; y < bottom - top; ++y) std::memset(first + y * line, 0, pixels);
}

void IndicatorLayerClearing::painted(const QImage& image, std::optional<std::pair<int, int>> rows) {
    if (!rows) return;
    std::lock_guard lock(mutex_);
    if (painted_.size() >= kKept) painted_.erase(painted_.begin());
    painted_.push_back({image.cacheKey(), rows->first, rows->second});
}

std::optional<std::pair<int, int>> IndicatorLayerClearing::rowsOf(std::span<const IndicatorDrawingCommandPtr> commands,
                                                                  const SubWindowSnapshot& snapshot, const QPainter& painter) {
    QRectF reach;
    for (const IndicatorDrawingCommandPtr& command : commands) {
        if (command->indicatorKey != snapshot.indicatorKey) continue;  // not painted there
        const std::optional<QRectF> own = command->paintReach(snapshot);
        if (!own) return std::nullopt;
        if (!own->isNull()) reach = reach.isNull() ? *own : reach.united(*own);
    }
    if (reach.isNull()) return std::pair<int, int>(0, 0);
    // In the device's pixels, whether or not the device transform counts the pixel ratio.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    const QRectF mapped = painter.deviceTransform().mapRect(reach) |
                          (painter.combinedTransform() * QTransform::fromScale(ratio, ratio)).mapRect(reach);
    constexpr double far = 1e9;
    if (!(std::abs(mapped.top()) < far && std::abs(mapped.bottom()) < far)) return std::nullopt;
    return std::pair<int, int>(int(std::floor(mapped.top())) - 1, int(std::ceil(mapped.bottom())) + 1);
}

IndicatorGlyphsShelf::IndicatorGlyphsShelf() = default;
IndicatorGlyphsShelf::~IndicatorGlyphsShelf() = default;

std::unique_ptr<IndicatorGlyphs> IndicatorGlyphsShelf::take() {
    // Compared as fonts: a font's key is text made anew at every call.
    const QFont font = QGuiApplication::font();
    std::lock_guard lock(mutex_);
    if (!(font == font_)) {
        free_.clear();
        font_ = font;
    }
    if (free_.empty()) return std::make_unique<IndicatorGlyphs>();
    std::unique_ptr<IndicatorGlyphs> glyphs = std::move(free_.back());
    free_.pop_back();
    return glyphs;
}

void IndicatorGlyphsShelf::giveBack(std::unique_ptr<IndicatorGlyphs> glyphs) {
    std::lock_guard lock(mutex_);
    free_.push_back(std::move(glyphs));
}

void IndicatorLayerPainter::paintInTurn(Canvas& canvas) {
    std::vector<Piece> pieces = piecesOf(canvas, 0);
    Run run{&glyphs_, &canvas, false, std::span(pieces), nullptr, {}, nullptr, std::nullopt};
    run.paint();
    for (Part& part : canvas.parts) part.measured = 0;
    for (const Piece& piece : pieces) canvas.parts[piece.part].measured += piece.measured;
}

std::vector<size_t> IndicatorLayerPainter::runStarts(const std::vector<double>& costs, size_t runs) {
    std::vector<size_t> starts;
    if (costs.empty() || runs == 0) return starts;
    const bool known = std::any_of(costs.begin(), costs.end(), [](double c) { return c > 0; });
    auto costAt = [&](size_t i) { return known ? std::max(0.0, costs[i]) : 1.0; };
    double left = 0;
    for (size_t i = 0; i < costs.size(); ++i) left += costAt(i);
    starts.push_back(0);
    double current = 0;
    for (size_t i = 0; i < costs.size(); ++i) {
        const size_t runsLeft = runs - starts.size();
        // A new run starts when this part would take the current one past an equal share of
        // what is left, and parts remain for every run still to come.
        if (current > 0 && runsLeft > 0 && current + costAt(i) / 2 > (current + left) / double(runsLeft + 1)) {
            starts.push_back(i);
            current = 0;
        }
        current += costAt(i);
        left -= costAt(i);
    }
    return starts;
}

void IndicatorLayerPainter::paint(const Workers& workers, std::vector<Canvas>& canvases) {
    const size_t threads = size_t(std::max(0, workers.pool->maxThreadCount())) + 1;
    // A thread's share of the whole paint, as the last one went.
    double total = 0;
    for (const Canvas& c : canvases)
        if (paintsAlongside(*c.canvas)) total += costOf(c);
    // A layer costs its clearing and its laying over: a run is worth one from about a ms on.
    const double share = std::max(total / double(threads), kLeastRunMs);
    std::vector<std::vector<Piece>> pieces;  // of each canvas
    std::vector<Run> runs;
    pieces.reserve(canvases.size());
    for (Canvas& c : canvases) {
        const bool alongside = paintsAlongside(*c.canvas);
        const size_t most = alongside ? std::clamp<size_t>(size_t(std::ceil(costOf(c) / share)), 1, kMaxRuns) : 1;
        pieces.push_back(piecesOf(c, most > 1 ? share : 0));
        std::vector<Piece>& own = pieces.back();
        if (own.empty()) continue;
        std::vector<double> costs;
        for (const Piece& piece : own) costs.push_back(piece.cost);
        const std::vector<size_t> starts = runStarts(costs, most);
        for (size_t r = 0; r < starts.size(); ++r) {
            const size_t end = r + 1 < starts.size() ? starts[r + 1] : own.size();
            runs.push_back({&glyphs_, &c, alongside, std::span(own).subspan(starts[r], end - starts[r]), nullptr, {},
                            nullptr, std::nullopt});
        }
    }
    // Layers are kept from one paint to the next (as many as the most a paint took), since a
    // fresh one costs its memory's first touch; one of the canvas's size is taken first.
    size_t layers = 0;
    for (size_t r = 1; r < runs.size(); ++r) layers += runs[r].target == runs[r - 1].target;
    if (spare_.size() < layers) spare_.resize(layers);
    std::vector<bool> taken(spare_.size(), false);
    for (size_t r = 1; r < runs.size(); ++r) {
        if (runs[r].target != runs[r - 1].target) continue;
        runs[r].setup = LayerSetup::of(*runs[r].target->canvas);
        size_t pick = spare_.size();
        for (size_t i = 0; i < spare_.size() && pick == spare_.size(); ++i)
            if (!taken[i] && spare_[i].size() == runs[r].setup.size) pick = i;
        for (size_t i = 0; i < spare_.size() && pick == spare_.size(); ++i)
            if (!taken[i]) pick = i;
        taken[pick] = true;
        runs[r].layer = &spare_[pick];
        runs[r].clearing = &layerClearing_;
    }
    // Canvases that cannot be painted from another thread are painted here, in turn.
    std::vector<std::function<void()>> jobs;
    for (Run& run : runs)
        if (run.alongside) jobs.push_back([&run] { run.paint(); });
    // A paint of about a ms or less in all (a live update's usual one) is done here: waking
    // helpers would cost more than they save.
    if (total > 0 && total < kLeastRunMs) {
        for (const std::function<void()>& job : jobs) job();
    } else {
        runInParallel(workers, std::move(jobs));
    }
    for (Run& run : runs) {
        if (!run.alongside)
            run.paint();
        else if (run.layer)
            run.layOver();
    }
    for (size_t c = 0; c < canvases.size(); ++c) {
        for (Part& part : canvases[c].parts) part.measured = 0;
        for (const Piece& piece : pieces[c]) canvases[c].parts[piece.part].measured += piece.measured;
    }
}

}  // namespace zt
