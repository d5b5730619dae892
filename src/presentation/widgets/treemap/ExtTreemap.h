#pragma once

#include "presentation/theming/ThemedWidget.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <vector>

class QPainter;

namespace zt {

// One item of a treemap, made by the caller: its weight (0 or more), the fill of its tile and
// the text drawn in it (may hold line breaks).
struct ExtTreemapNode {
    double value = 0;
    QColor color;
    QString label;
};

// A node's tile: area, size and top-left corner, set by the layout.
struct ExtTreemapTile {
    ExtTreemapNode node;
    // The node's place in the caller's list.
    int nodeIndex = -1;
    std::optional<double> area;
    std::optional<QSizeF> size;
    std::optional<QPointF> offset;
};

// Lays out and draws the tiles of a treemap in a size: each tile filled inset by 1 px, its label
// in white bold at a tenth of the tile's shorter side, centred, when that side is 24 px or more.
// A highlighted node's tile is outlined.
class TreemapPainter {
public:
    // What was drawn of a label: the text's box and its font size in px.
    struct DrawnLabel {
        int nodeIndex = -1;
        QRectF rect;
        double fontSize = 0;
    };

    TreemapPainter(std::vector<ExtTreemapTile>& tiles, QSizeF size, int highlightedNode = -1);
    void paint(QPainter& painter);
    const std::vector<DrawnLabel>& drawnLabels() const { return drawnLabels_; }

    // The label's font size for a tile, none below the smallest.
    static std::optional<double> labelFontSize(const QSizeF& tileSize);
    // The label's box at a font size, wrapped at the tile's width, with its top-left at (0, 0).
    static QRectF labelBox(const QString& label, double fontSize, double maxWidth);
    static QColor outlineColor() { return QColor(255, 255, 255); }

private:
    void drawTile(QPainter& painter, ExtTreemapTile& tile);

    std::vector<ExtTreemapTile>& tiles_;
    QSizeF size_;
    int highlightedNode_;
    std::vector<DrawnLabel> drawnLabels_;
};

// A squarified treemap of its nodes filling the view. It takes no input; the caller may
// highlight one node (the row under the pointer in a table beside it).
class ExtTreemap : public ThemedWidget {
    Q_OBJECT
public:
    explicit ExtTreemap(std::vector<ExtTreemapNode> nodes = {}, QWidget* parent = nullptr);

    const std::vector<ExtTreemapNode>& nodes() const { return nodes_; }
    void setNodes(std::vector<ExtTreemapNode> nodes);
    // The node whose tile is outlined; -1 for none.
    int highlightedNode() const { return highlightedNode_; }
    void setHighlightedNode(int index);

    // The tiles of the last paint, in node order.
    const std::vector<ExtTreemapTile>& tiles() const { return tiles_; }
    const std::vector<TreemapPainter::DrawnLabel>& drawnLabels() const { return drawnLabels_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildTiles();

    std::vector<ExtTreemapNode> nodes_;
    std::vector<ExtTreemapTile> tiles_;
    std::vector<TreemapPainter::DrawnLabel> drawnLabels_;
    int highlightedNode_ = -1;
};

}  // namespace zt
