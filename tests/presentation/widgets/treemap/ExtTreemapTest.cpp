/*
 * Checks the squarified treemap layout against d3-hierarchy, and checks how the ExtTreemap widget
 * paints. The d3 side runs as a Node script that reads the view size and value lists as JSON and
 * prints one array of corner rectangles per list. Our cells come back in layout order, so the
 * helpers put them back in list order and compare each edge to within 0.01 px. The widget tests
 * render offscreen into a transparent image. They then read pixels and the tiles() and
 * drawnLabels() records, which are only filled once paintTreemap has run.
 */
#include "presentation/widgets/treemap/ExtTreemap.h"
#include "presentation/widgets/treemap/TreemapLayout.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace zt;
using namespace zt::test;

namespace {

// d3-hierarchy's rectangles ([x0, y0, x1, y1] per value, in list order) for lists in one view.
QJsonArray d3Treemaps(const std::vector<std::vector<double>>& lists, double width, double height) {
    // Every list goes into one Node run, so each view costs one process start; d3 answers with one
    // array per list, in the order sent.
    QJsonArray jsonLists;
    for (const auto& list : lists) {
        QJsonArray values;
        for (double v : list) values.append(v);
        jsonLists.append(values);
    }
    const QJsonObject input{{"width", width}, {"height", height}, {"lists", jsonLists}};
    // The script prints a single compact JSON array; callers check its length before they index
    // into it.
    const QByteArray output = runNode({sourcePath("tests/tools/treemap_oracle.js"), npmDir()},
                                      QJsonDocument(input).toJson(QJsonDocument::Compact));
    return QJsonDocument::fromJson(output).array();
}

// Our rectangles in list order.
std::vector<QRectF> layoutInListOrder(const std::vector<double>& values, QSizeF size) {
    std::vector<QRectF> rects(values.size());
    // cell.index is the cell's position in the input list. Values that get no cell leave their
    // slot as a default-constructed QRectF.
    for (const TreemapCell& cell : squarifiedTreemapLayout(values, size)) rects[static_cast<std::size_t>(cell.index)] = cell.rect;
    return rects;
}

// d3 gives corners [x0, y0, x1, y1], so the edges are compared rather than x, y, width and height.
void expectNear(const QRectF& actual, const QJsonArray& d3, const std::string& where) {
    EXPECT_NEAR(actual.left(), d3[0].toDouble(), 0.01) << where;
    EXPECT_NEAR(actual.top(), d3[1].toDouble(), 0.01) << where;
    EXPECT_NEAR(actual.right(), d3[2].toDouble(), 0.01) << where;
    EXPECT_NEAR(actual.bottom(), d3[3].toDouble(), 0.01) << where;
}

// Resizing first makes the layout use this size. The transparent fill keeps alpha 0 wherever
// nothing is painted, which the tests use to find the inset border and blank views.
QImage paintTreemap(ExtTreemap& treemap, QSize size) {
    treemap.resize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    treemap.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

// A hue step of 37 is coprime with 360, so the first 360 nodes get distinct hues, e.g. i = 10
// gives 370 % 360 = 10. Each label has a name line and an amount line.
std::vector<ExtTreemapNode> nodesOf(const std::vector<double>& values) {
    std::vector<ExtTreemapNode> nodes;
    for (std::size_t i = 0; i < values.size(); ++i)
        nodes.push_back({values[i], QColor::fromHsv(static_cast<int>(i * 37 % 360), 200, 160),
                         QStringLiteral("T%1\nAmount: %2").arg(i).arg(values[i])});
    return nodes;
}

}  // namespace

TEST(ExtTreemapTest, TheExampleAndRandomListsMatchD3SquarifyToAHundredthOfAPixel) {
    const std::vector<double> example{6, 6, 4, 3, 2, 2, 1};
    // Worked numbers: 600 × 400 is 240000 px² for a total weight of 24. Each 6 gets 60000 = 300 ×
    // 200, stacked in the left column. The 4 and the 3 share a row of 70000 over width 300, so its
    // height is 233.33, and the 4 is 40000 / 233.33 = 171.43 wide.
    const std::vector<QRectF> expected{{0, 0, 300, 200},          {0, 200, 300, 200},       {300, 0, 171.43, 233.33},
                                       {471.43, 0, 128.57, 233.33}, {300, 233.33, 120, 166.67}, {420, 233.33, 120, 166.67},
                                       {540, 233.33, 60, 166.67}};
    const std::vector<QRectF> ours = layoutInListOrder(example, {600, 400});
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(ours[i].x(), expected[i].x(), 0.01) << i;
        EXPECT_NEAR(ours[i].y(), expected[i].y(), 0.01) << i;
        EXPECT_NEAR(ours[i].width(), expected[i].width(), 0.01) << i;
        EXPECT_NEAR(ours[i].height(), expected[i].height(), 0.01) << i;
    }
    // The same example is also checked against d3 itself, not only the hand-worked rectangles.
    const QJsonArray d3Example = d3Treemaps({example}, 600, 400);
    ASSERT_EQ(d3Example.size(), 1);
    for (std::size_t i = 0; i < example.size(); ++i)
        expectNear(ours[i], d3Example[0].toArray()[static_cast<int>(i)].toArray(), "example " + std::to_string(i));

    // Distinct values (ties order differently in d3), one to sixty of them, in views that are
    // wide, tall and odd-sized.
    QRandomGenerator random(61);
    // The first view has odd fractional sides; the others are tall and very wide, so rows run in
    // both directions.
    const std::vector<QSizeF> views{{733.3, 411.7}, {250, 640}, {1200, 240}};
    for (const QSizeF& view : views) {
        std::vector<std::vector<double>> lists;
        for (int l = 0; l < 200; ++l) {
            std::vector<double> values;
            // bounded(60) yields 0 to 59, so each list holds 1 to 60 values.
            const int count = 1 + static_cast<int>(random.bounded(60));
            // Values lie in [0.01, 1000.01): never zero, so every value gets a tile and every slot
            // is compared.
            for (int i = 0; i < count; ++i) values.push_back(0.01 + random.generateDouble() * 1000);
            lists.push_back(values);
        }
        const QJsonArray d3 = d3Treemaps(lists, view.width(), view.height());
        ASSERT_EQ(d3.size(), 200);
        for (int l = 0; l < 200; ++l) {
            const std::vector<QRectF> rects = layoutInListOrder(lists[static_cast<std::size_t>(l)], view);
            for (std::size_t i = 0; i < rects.size(); ++i)
                expectNear(rects[i], d3[l].toArray()[static_cast<int>(i)].toArray(),
                           "view " + std::to_string(view.width()) + " list " + std::to_string(l));
        }
    }
}

TEST(ExtTreemapTest, EqualValuesKeepTheCallersOrderAndValuesWithoutWeightGetNoTile) {
    // Two equal halves of 200 × 100: the first a column at the left.
    const std::vector<QRectF> halves = layoutInListOrder({5, 5}, {200, 100});
    // In a view wider than tall, the first row is laid along the shorter, vertical side, which
    // makes it a column.
    EXPECT_EQ(halves[0], QRectF(0, 0, 100, 100));
    EXPECT_EQ(halves[1], QRectF(100, 0, 100, 100));
    const std::vector<TreemapCell> ties = squarifiedTreemapLayout({1, 3, 3, 1, 3}, {500, 300});
    std::vector<int> order;
    for (const TreemapCell& cell : ties) order.push_back(cell.index);
    // Layout order is by value, largest first, with equal values kept in index order: the 3s at 1,
    // 2 and 4, then the 1s at 0 and 3.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 4, 0, 3}));
    // Nothing to weigh: no tile at all, never a rectangle that is not a number.
    EXPECT_TRUE(squarifiedTreemapLayout({0, 0}, {300, 200}).empty());
    EXPECT_TRUE(squarifiedTreemapLayout({}, {300, 200}).empty());
    // Zero, NaN and negative values are all dropped; the lone 4 keeps its list index and fills the
    // whole view.
    const std::vector<TreemapCell> some = squarifiedTreemapLayout({0, 4, std::nan(""), -2}, {300, 200});
    ASSERT_EQ(some.size(), 1u);
    EXPECT_EQ(some[0].index, 1);
    EXPECT_EQ(some[0].rect, QRectF(0, 0, 300, 200));
}

TEST(ExtTreemapTest, OneNodeFillsTheViewInsetByAPixelWithATwentyPixelLabel) {
    ExtTreemap treemap({{42, QColor(10, 200, 30), QStringLiteral("AAPL\nAmount: +1.2K")}});
    const QImage image = paintTreemap(treemap, {300, 200});
    const QRgb fill = QColor(10, 200, 30).rgb();
    // The fill starts one pixel in: (0, 0), the right column x = 299 and the bottom row y = 199
    // stay transparent, while (1, 1) and (298, 198) are filled.
    EXPECT_EQ(image.pixel(1, 1), fill);
    EXPECT_EQ(image.pixel(298, 198), fill);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(299, 100)), 0);
    EXPECT_EQ(qAlpha(image.pixel(150, 199)), 0);
    ASSERT_EQ(treemap.tiles().size(), 1u);
    // The tile records the full 300 × 200 layout size; the one-pixel inset exists only in the
    // painting.
    EXPECT_EQ(*treemap.tiles()[0].size, QSizeF(300, 200));
    ASSERT_EQ(treemap.drawnLabels().size(), 1u);
    const TreemapPainter::DrawnLabel& label = treemap.drawnLabels()[0];
    // In every case tested, the label size is a tenth of the tile's shorter side: 20 here, 10 for
    // 200 × 100, 2.4 for 240 × 24.
    EXPECT_DOUBLE_EQ(label.fontSize, 20);
    // Centred: as much room on the left as on the right, above as below.
    EXPECT_NEAR(label.rect.left(), 300 - label.rect.right(), 0.01);
    EXPECT_NEAR(label.rect.top(), 200 - label.rect.bottom(), 0.01);
    // White text is drawn inside the label's box.
    int white = 0;
    // Only pure white pixels are counted, so antialiased glyph edges don't add to the count; more
    // than 50 shows that text was drawn.
    for (int y = static_cast<int>(label.rect.top()); y < static_cast<int>(label.rect.bottom()); ++y)
        for (int x = static_cast<int>(label.rect.left()); x < static_cast<int>(label.rect.right()); ++x)
            if (image.pixel(x, y) == qRgb(255, 255, 255)) ++white;
    EXPECT_GT(white, 50);
}

TEST(ExtTreemapTest, LabelsStartAtTilesOfTwentyFourPixels) {
    // 30 × 20 and 23.9 × 500 both have a side under 24, so they get no size; 240 × 24 sits exactly
    // at the threshold.
    EXPECT_FALSE(TreemapPainter::labelFontSize({30, 20}));
    EXPECT_FALSE(TreemapPainter::labelFontSize({23.9, 500}));
    ASSERT_TRUE(TreemapPainter::labelFontSize({240, 24}));
    EXPECT_NEAR(*TreemapPainter::labelFontSize({240, 24}), 2.4, 1e-12);
    EXPECT_NEAR(*TreemapPainter::labelFontSize({200, 100}), 10, 1e-12);

    ExtTreemap small({{1, Qt::red, QStringLiteral("BTC")}});
    paintTreemap(small, {30, 20});
    EXPECT_TRUE(small.drawnLabels().empty());
    ExtTreemap thin({{1, Qt::red, QStringLiteral("BTC")}});
    paintTreemap(thin, {240, 24});
    ASSERT_EQ(thin.drawnLabels().size(), 1u);
    EXPECT_NEAR(thin.drawnLabels()[0].fontSize, 2.4, 1e-12);
    // A 2.4-px label is about 2.4 px high, not a whole-pixel font rounded up.
    EXPECT_LT(thin.drawnLabels()[0].rect.height(), 4);
}

TEST(ExtTreemapTest, AnyInputOrderDrawsTheSamePicture) {
    const std::vector<double> values{900, 15, 320, 48, 77, 5, 260, 31};
    std::vector<ExtTreemapNode> nodes = nodesOf(values);
    ExtTreemap given(nodes);
    const QImage first = paintTreemap(given, {420, 260});
    std::vector<ExtTreemapNode> sorted = nodes;
    // The values are distinct, so the sort is fully determined. Each node keeps its own colour and
    // label through the reordering, so an identical image means the layout does not depend on
    // input order.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.value > b.value; });
    ExtTreemap largestFirst(sorted);
    EXPECT_EQ(paintTreemap(largestFirst, {420, 260}), first);
    std::reverse(sorted.begin(), sorted.end());
    ExtTreemap reversed(sorted);
    EXPECT_EQ(paintTreemap(reversed, {420, 260}), first);
}

TEST(ExtTreemapTest, NothingToWeighDrawsNothingAndTheHighlightedTileIsOutlined) {
    ExtTreemap empty({{0, Qt::red, QStringLiteral("A")}, {0, Qt::blue, QStringLiteral("B")}});
    const QImage blank = paintTreemap(empty, {200, 100});
    QImage transparent(blank.size(), blank.format());
    transparent.fill(Qt::transparent);
    // All-zero weights and an empty node list must both leave every pixel untouched.
    EXPECT_EQ(blank, transparent);
    ExtTreemap none;
    EXPECT_EQ(paintTreemap(none, {200, 100}), transparent);

    // Two equal tiles; the second (right half, x 100 to 200) outlined when highlighted.
    ExtTreemap treemap({{1, QColor(20, 20, 120), QString()}, {1, QColor(20, 20, 120), QString()}});
    const QImage plain = paintTreemap(treemap, {200, 100});
    EXPECT_EQ(plain.pixel(102, 50), QColor(20, 20, 120).rgb());
    // The argument is an index into the node list given to the constructor; 1 is the right-hand
    // tile.
    treemap.setHighlightedNode(1);
    const QImage outlined = paintTreemap(treemap, {200, 100});
    // x = 102 lies just inside the right tile's left edge, so it turns white. x = 2 (left tile)
    // and x = 150 (the right tile's middle) stay unchanged, which shows the highlight is a border
    // only.
    EXPECT_EQ(outlined.pixel(102, 50), qRgb(255, 255, 255));
    EXPECT_EQ(outlined.pixel(2, 50), plain.pixel(2, 50));
    EXPECT_EQ(outlined.pixel(150, 50), plain.pixel(150, 50));
}
