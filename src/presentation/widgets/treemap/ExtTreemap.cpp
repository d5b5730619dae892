/*
 * Draws a squarified treemap of the caller's nodes. On every paint, ExtTreemap rebuilds its tiles
 * from the nodes and hands them by reference to a TreemapPainter. The painter runs
 * squarifiedTreemapLayout on the node values, writes each cell's area, size and offset back into
 * its tile, draws it, and records each label it draws. The widget then copies those label records.
 * A node whose value gets no cell keeps empty optionals.
 */
#include "presentation/widgets/treemap/ExtTreemap.h"

#include "presentation/widgets/treemap/TreemapLayout.h"

#include <QFontMetricsF>
#include <QPainter>

namespace zt {

namespace {

// Labels are laid out at this pixel size and scaled down, so fractional sizes stay exact.
constexpr double treemapReferenceFontSize = 100;
constexpr int treemapLabelFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

QFont treemapLabelFont() {
    QFont font;
    font.setPixelSize(static_cast<int>(treemapReferenceFontSize));
    font.setWeight(QFont::Bold);
    return font;
}

}  // namespace

TreemapPainter::TreemapPainter(std::vector<ExtTreemapTile>& tiles, QSizeF size, int highlightedNode)
    : tiles_(tiles), size_(size), highlightedNode_(highlightedNode) {}

std::optional<double> TreemapPainter::labelFontSize(const QSizeF& tileSize) {
    const double shorter = std::min(tileSize.width(), tileSize.height());
    // A label is drawn only when the shorter side is at least 24 px (24/80 = 0.3), and its size is
    // a tenth of that side: a 240×100 tile gets a 10 px label.
    if (shorter / 80 < 0.3) return std::nullopt;
    return shorter / 80 * 8;
}

QRectF TreemapPainter::labelBox(const QString& label, double fontSize, double maxWidth) {
    const double scale = fontSize / treemapReferenceFontSize;
    const QFontMetricsF metrics(treemapLabelFont());
    // Wrapping is measured in reference-font units with an unbounded height. For example, at size
    // 10 the scale is 0.1, so a 150 px width wraps at 1500, and the resulting box scales back
    // down.
    const QRectF box = metrics.boundingRect(QRectF(0, 0, maxWidth / scale, 1e9), treemapLabelFlags, label);
    return {0, 0, box.width() * scale, box.height() * scale};
}

void TreemapPainter::paint(QPainter& painter) {
    drawnLabels_.clear();
    std::vector<double> values;
    values.reserve(tiles_.size());
    for (const ExtTreemapTile& tile : tiles_) values.push_back(tile.node.value);
    for (const TreemapCell& cell : squarifiedTreemapLayout(values, size_)) {
        // cell.index refers to tiles_, since the values were collected in tile order.
        ExtTreemapTile& tile = tiles_[static_cast<std::size_t>(cell.index)];
        tile.area = cell.area;
        tile.size = cell.rect.size();
        tile.offset = cell.rect.topLeft();
        drawTile(painter, tile);
    }
}

void TreemapPainter::drawTile(QPainter& painter, ExtTreemapTile& tile) {
    const QRectF rect(*tile.offset, *tile.size);
    // The 1 px inset leaves a gap between neighbouring tiles, and the highlight's 2 px outline
    // sits another pixel inside it.
    const QRectF inset = rect.adjusted(1, 1, -1, -1);
    painter.fillRect(inset, tile.node.color);
    // The nodeIndex check keeps a highlight of -1 from matching a tile.
    if (tile.nodeIndex >= 0 && tile.nodeIndex == highlightedNode_) {
        painter.save();
        painter.setPen(QPen(outlineColor(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(inset.adjusted(1, 1, -1, -1));
        painter.restore();
    }
    const std::optional<double> fontSize = labelFontSize(rect.size());
    if (!fontSize || tile.node.label.isEmpty()) return;
    QRectF box = labelBox(tile.node.label, *fontSize, rect.width());
    // The label box is centred in the full tile rectangle, not in the inset.
    box.moveTopLeft({rect.x() + (rect.width() - box.width()) / 2, rect.y() + (rect.height() - box.height()) / 2});
    drawnLabels_.push_back({tile.nodeIndex, box, *fontSize});

    const double scale = *fontSize / treemapReferenceFontSize;
    painter.save();
    painter.translate(box.topLeft());
    painter.scale(scale, scale);
    painter.setFont(treemapLabelFont());
    painter.setPen(Qt::white);
    // Drawing happens in reference units inside the scaled painter, so the box is divided back by
    // the scale.
    painter.drawText(QRectF(0, 0, box.width() / scale, box.height() / scale), treemapLabelFlags | Qt::TextDontClip,
                     tile.node.label);
    painter.restore();
}

ExtTreemap::ExtTreemap(std::vector<ExtTreemapNode> nodes, QWidget* parent)
    : ThemedWidget(parent), nodes_(std::move(nodes)) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    buildTiles();
}

void ExtTreemap::setNodes(std::vector<ExtTreemapNode> nodes) {
    nodes_ = std::move(nodes);
    // A highlight past the end of the new list is cleared to -1.
    if (highlightedNode_ >= static_cast<int>(nodes_.size())) highlightedNode_ = -1;
    buildTiles();
    update();
}

void ExtTreemap::setHighlightedNode(int index) {
    if (index == highlightedNode_) return;
    highlightedNode_ = index;
    update();
}

void ExtTreemap::buildTiles() {
    tiles_.clear();
    tiles_.reserve(nodes_.size());
    for (std::size_t i = 0; i < nodes_.size(); ++i) tiles_.push_back({nodes_[i], static_cast<int>(i), {}, {}, {}});
}

void ExtTreemap::paintEvent(QPaintEvent*) {
    // Rebuilding before each paint resets each tile's layout, so a tile that gets no cell is left
    // with empty optionals.
    buildTiles();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    TreemapPainter treemapPainter(tiles_, QSizeF(size()), highlightedNode_);
    treemapPainter.paint(painter);
    drawnLabels_ = treemapPainter.drawnLabels();
}

}  // namespace zt
