/*
 * Drives the editable grid widget with synthetic mouse events and checks several behaviours:
 * snapping moves to whole cells, resizing within item limits, refusing overlapping or out-of-range
 * moves, cursor zones, removal by the close button, and windowed layout and painting of a
 * far-scrolled grid. GridView builds a shown layout in edit mode over a controller that writes
 * into its own items vector, and counts the controller's changed signals. Cells are 44 px apart
 * and views are 4 px smaller than their cells: a 3-cell item spans 3 * 44 - 4 = 128 px. A counting
 * paint device records the bounds of every painted path, so the renderer's output can be compared
 * with a list computed independently.
 */
#include "presentation/widgets/editable_layout/EditableLayout.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "presentation/widgets/editable_layout/DragActions.h"
#include "presentation/widgets/editable_layout/EditableLayoutController.h"
#include "presentation/widgets/editable_layout/EditableLayoutTestSupport.h"
#include "presentation/PresentationFakes.h"
#include "support/QtPrinters.h"

using namespace zt;
using namespace zt::test;

namespace {

// A grid of plain views in edit mode, shown.
struct GridView {
    // Each item gets a bare QWidget as its view. Edit mode is switched on after the window is
    // exposed, and the changed connection is made last, so the setEditing(true) notification is
    // not counted and notifications starts at 0.
    explicit GridView(std::vector<EditableLayoutItemPtr> initial, QSize size = QSize(600, 400))
        : items(std::move(initial)) {
        layout = std::make_unique<EditableLayout>(
            controller, [](QWidget*, const EditableLayoutItemPtr&) { return new QWidget(); },
            EditableLayout::DecorationBuilder());
        layout->resize(size);
        layout->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(layout.get()));
        controller.setEditing(true);
        QObject::connect(&controller, &EditableLayoutController::changed, [this] { ++notifications; });
    }

    QWidget* viewport() const { return layout->viewport(); }
    // The centre of the item's view, in the viewport.
    QPoint centre(const EditableLayoutItem& item) const {
        // Cell origin plus half the view's width, (44 * w - 4) / 2 = 22 * w - 2. For item (1, 1,
        // 3, 3) that is (108, 108), moved into viewport coordinates by the scroll offset.
        return QPoint(44 * item.x + 22 * item.width - 2, 44 * item.y + 22 * item.height - 2) - layout->scrollOffset();
    }
    QRect shadow() const {
        // The first drag action's shadow, in cells. When no drag is in progress the result is an
        // empty rect.
        return layout->session().actions.empty() ? QRect()
                                                 : layout->session().actions.front()->getShadowCoordinates(layout->settings());
    }
    Qt::CursorShape cursorAt(QPoint at) const {
        // The cursor is read from the layout's session after a plain hover, with no button held.
        hoverAt(viewport(), at);
        return layout->session().cursor;
    }

    std::vector<EditableLayoutItemPtr> items;
    // Declared after items, so the vector already exists when the controller is given it.
    EditableLayoutController controller{items};
    std::unique_ptr<EditableLayout> layout;
    int notifications = 0;
};

QRect cellsOf(const EditableLayoutItem& item) { return {item.x, item.y, item.width, item.height}; }

// Counts the rounded rectangles painted and keeps their bounds.
class CountingPaintEngine : public QPaintEngine {
public:
    CountingPaintEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    // Each path is stored as its aligned integer bounds, so it compares directly with QRect cells.
    // Pixmaps and state changes are ignored.
    void drawPath(const QPainterPath& path) override { painted.push_back(path.boundingRect().toAlignedRect()); }
    Type type() const override { return QPaintEngine::User; }
    std::vector<QRect> painted;
};

class CountingDevice : public QPaintDevice {
public:
    explicit CountingDevice(QSize size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine; }
    // Reports the given size at 96 dpi with a pixel ratio of 1, so painter coordinates are device
    // pixels. Any other metric reads 1.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        case PdmDepth: return 32;
        default: return 1;
        }
    }
    // Mutable because paintEngine() is const yet must return a writable engine.
    mutable CountingPaintEngine engine;

private:
    QSize size_;
};

}  // namespace

TEST(EditableLayout, MoveSnapsToTheNearestCellAndNotifiesOnceAfterRelease) {
    GridView grid({gridItem(1, 1, 3, 3)});
    EditableLayoutItem& item = *grid.items[0];
    const QPoint start = grid.centre(item);
    hoverAt(grid.viewport(), start);
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, start);
    QTest::mouseMove(grid.viewport(), start + QPoint(65, 23));
    // 65 / 44 and 23 / 44 both round to one cell; the view follows the pointer to the pixel.
    EXPECT_EQ(grid.shadow(), QRect(2, 2, 3, 3));
    // The view was at (44, 44) for cell (1, 1) and is moved by the raw offset (65, 23), not by
    // whole cells.
    EXPECT_EQ(grid.layout->boxFor(&item)->pos(), QPoint(44 + 65, 44 + 23));
    EXPECT_EQ(cellsOf(item), QRect(1, 1, 3, 3)) << "the item changes only at release";
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, start + QPoint(65, 23));
    EXPECT_EQ(cellsOf(item), QRect(2, 2, 3, 3));
    EXPECT_EQ(grid.notifications, 0) << "the notification waits for the next loop turn";
    QApplication::processEvents();
    EXPECT_EQ(grid.notifications, 1);
    // After release the view snaps: cell (2, 2) starts at 2 * 44 = 88 px, and three cells are 128
    // px wide.
    EXPECT_EQ(grid.layout->boxFor(&item)->geometry(), QRect(88, 88, 128, 128));

    // A press and release without a move is no drag.
    hoverAt(grid.viewport(), grid.centre(item));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.centre(item));
    QApplication::processEvents();
    EXPECT_EQ(grid.notifications, 1);
}

TEST(EditableLayout, HalfCellsRoundAwayFromZero) {
    struct Case {
        QPoint by;
        QPoint cell;
    };
    // std::round, not JavaScript's Math.round: -0.5 and -1.5 go away from zero.
    const std::vector<Case> cases{{{22, 0}, {4, 3}},  {{-22, 0}, {2, 3}}, {{21, -21}, {3, 3}},
                                  {{0, -22}, {3, 2}}, {{66, 0}, {5, 3}},  {{-66, 66}, {1, 5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.by.x() << ", " << c.by.y());
        GridView grid({gridItem(3, 3, 2, 2)});
        // Starting at the item's centre makes this a move rather than a resize.
        dragThrough(grid.viewport(), grid.centre(*grid.items[0]), {c.by});
        EXPECT_EQ(QPoint(grid.items[0]->x, grid.items[0]->y), c.cell);
    }
}

TEST(EditableLayout, EdgesResizeWithinTheItemsLimits) {
    struct Case {
        const char* name;
        QPoint grip;  // from the item's top-left pixel
        QPoint by;
        int minHeight;
        QRect expected;
    };
    // The item (2, 2, 3, 3) sits at pixel (88, 88) and is 128 px square. A grip 5 px inside an
    // edge catches that edge, and 60 is mid-edge. A top edge moved in by two cells leaves height
    // 1, so the case with minHeight 2 keeps the item unchanged. A right edge moved in by three
    // cells would leave width 0, so that case also keeps the item unchanged.
    const std::vector<Case> cases{
        {"left edge out by a cell", {5, 60}, {-44, 0}, 1, {1, 2, 4, 3}},
        {"top edge in by two cells", {60, 5}, {0, 88}, 1, {2, 4, 3, 1}},
        {"top edge below the least height", {60, 5}, {0, 88}, 2, {2, 2, 3, 3}},
        {"bottom-right corner", {125, 125}, {44, 88}, 1, {2, 2, 4, 5}},
        {"right edge to nothing", {125, 60}, {-132, 0}, 1, {2, 2, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridView grid({gridItem(2, 2, 3, 3, 1, c.minHeight)});
        dragThrough(grid.viewport(), QPoint(88, 88) + c.grip, {c.by});
        EXPECT_EQ(cellsOf(*grid.items[0]), c.expected);
    }
    GridView limited({gridItem(2, 2, 3, 3)});
    limited.items[0]->maxWidth = 4;
    // The first step, +44 px, gives width 4 and is accepted. The second, +88 px, would give width
    // 5, past maxWidth 4, so the item keeps the width from the accepted step.
    dragThrough(limited.viewport(), QPoint(88 + 125, 88 + 60), {{44, 0}, {88, 0}});
    EXPECT_EQ(cellsOf(*limited.items[0]), QRect(2, 2, 4, 3)) << "the last width within the maximum";
}

TEST(EditableLayout, MovesOntoAnotherItemOrPastTheEdgesAreRefused) {
    // Both items are 2 wide, at x 0 and x 4. Moving the first by 88 px puts it at x 2, touching
    // the second but not overlapping it. Moving it by 132 px would put it at x 3, overlapping cell
    // 4.
    GridView grid({gridItem(0, 0, 2, 2), gridItem(4, 0, 2, 2)});
    EditableLayoutItem& moved = *grid.items[0];
    const QPoint start = grid.centre(moved);
    hoverAt(grid.viewport(), start);
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, start);
    QTest::mouseMove(grid.viewport(), start + QPoint(88, 0));
    EXPECT_FALSE(grid.layout->session().findFor(&moved)->invalid);
    const QImage valid = grid.viewport()->grab().toImage();
    QTest::mouseMove(grid.viewport(), start + QPoint(132, 0));
    EXPECT_TRUE(grid.layout->session().findFor(&moved)->invalid);
    EXPECT_EQ(grid.shadow(), QRect(2, 0, 2, 2)) << "the shadow stays on the last free cells";
    // While the move is refused, the view also stays at the last free position instead of
    // following the pointer.
    EXPECT_EQ(grid.layout->boxFor(&moved)->pos(), QPoint(88, 0));
    const QImage refused = grid.viewport()->grab().toImage();
    // The shadow below the header, between two cells: blue-grey while valid, red once refused.
    valid.save(screenshotFolder() + "/grid_shadow_valid.png");
    refused.save(screenshotFolder() + "/grid_shadow_refused.png");
    const QColor before = valid.pixelColor(QPoint(132, 60));
    const QColor after = refused.pixelColor(QPoint(132, 60));
    EXPECT_LT(before.red(), before.blue() + 10);
    EXPECT_GT(after.red(), after.blue() + 60);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, start + QPoint(132, 0));
    // Releasing during a refused move commits the last accepted shadow, cell 2.
    EXPECT_EQ(cellsOf(moved), QRect(2, 0, 2, 2));

    // Without an accepted update the item stays.
    dragThrough(grid.viewport(), grid.centre(moved), {{88, 0}});
    EXPECT_EQ(cellsOf(moved), QRect(2, 0, 2, 2));
    dragThrough(grid.viewport(), grid.centre(moved), {{-88, 0}});
    EXPECT_EQ(cellsOf(moved), QRect(0, 0, 2, 2));
    dragThrough(grid.viewport(), grid.centre(moved), {{-44, 0}, {0, -44}});
    EXPECT_EQ(cellsOf(moved), QRect(0, 0, 2, 2)) << "past the left or top edge is refused";

    // Right and down are unlimited; the content grows one cell past the furthest item.
    dragThrough(grid.viewport(), grid.centre(moved), {{0, 44 * 30}});
    // Lets queued work run before the scroll range is read.
    QApplication::processEvents();
    EXPECT_EQ(cellsOf(moved), QRect(0, 30, 2, 2));
    // The item's bottom is at cell 30 + 2 = 32, and one more cell makes 33. The scroll maximum is
    // that content height less the viewport height.
    EXPECT_EQ(grid.layout->verticalScrollBar()->maximum(), 33 * 44 - grid.viewport()->height());
}

TEST(EditableLayout, CursorFollowsTheZonesTheResizeBandsWinningOverTheCloseZone) {
    GridView grid({gridItem(1, 1, 4, 3)});
    // The item's rectangle: (44, 44) to (220, 176); its view stops 4 px short.
    struct Case {
        QPoint at;
        Qt::CursorShape cursor;
    };
    // The view ends 4 px short, at (216, 172). So (220, 50) and (132, 218) lie outside it and show
    // the arrow.
    const std::vector<Case> cases{
        {{170, 44}, Qt::PointingHandCursor},  // the close zone's top-left corner
        {{190, 60}, Qt::PointingHandCursor},  {{214, 49}, Qt::SizeBDiagCursor},  // the top and right bands
        {{169, 49}, Qt::SizeVerCursor},       {{132, 110}, Qt::SizeAllCursor},   {{49, 110}, Qt::SizeHorCursor},
        {{49, 49}, Qt::SizeFDiagCursor},      {{211, 168}, Qt::SizeFDiagCursor}, {{49, 168}, Qt::SizeBDiagCursor},
        {{132, 170}, Qt::SizeVerCursor},      {{220, 50}, Qt::ArrowCursor},      {{132, 218}, Qt::ArrowCursor},
        {{132, 162}, Qt::ArrowCursor},  // between the move zone and the bottom band
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << ", " << c.at.y());
        EXPECT_EQ(grid.cursorAt(c.at), c.cursor);
        // Both the session's cursor and the viewport's actual cursor are checked, so the chosen
        // shape must also be applied to the widget.
        EXPECT_EQ(grid.viewport()->cursor().shape(), c.cursor);
    }
    // Hover over the item's own view reaches the grid as well.
    EditableItemBox* box = grid.layout->boxFor(grid.items[0].get());
    // The box sits at (44, 44), so (88, 66) inside it is (132, 110) in the viewport, the same
    // point that showed the move cursor above.
    hoverAt(box, QPoint(88, 66));
    EXPECT_EQ(grid.layout->session().cursor, Qt::SizeAllCursor);

    grid.cursorAt({132, 110});
    grid.controller.setEditing(false);
    EXPECT_EQ(grid.viewport()->cursor().shape(), Qt::ArrowCursor) << "leaving edit mode restores the arrow";
    EXPECT_EQ(grid.cursorAt({132, 110}), Qt::ArrowCursor);
    dragThrough(grid.viewport(), {132, 110}, {{88, 88}});
    EXPECT_EQ(cellsOf(*grid.items[0]), QRect(1, 1, 4, 3)) << "outside edit mode the pointer edits nothing";
    // Outside edit mode the item's view has no header, and so no close button.
    EXPECT_EQ(grid.layout->boxFor(grid.items[0].get())->header(), nullptr);
}

TEST(EditableLayout, CloseButtonRemovesTheItemAndDisposalNotifiesOnce) {
    GridView grid({gridItem(0, 0, 3, 2), gridItem(3, 0, 3, 2)});
    EditableItemBox* box = grid.layout->boxFor(grid.items[1].get());
    ASSERT_TRUE(box && box->header());
    EditableItemCloseButton* close = box->header()->closeButton();
    // The second item's view spans 132 to 132 + 128 px. The button sits 4 + 14 px left of that
    // right edge and 5 px from the top.
    EXPECT_EQ(close->mapTo(grid.viewport(), QPoint(0, 0)), QPoint(132 + 128 - 4 - 14, 5));
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_EQ(grid.items.size(), 1u);
    EXPECT_EQ(grid.items[0]->x, 0);
    // The single notification comes from the removal made by the click.
    EXPECT_EQ(grid.notifications, 1);

    grid.layout.reset();
    // Destroying the layout emits changed once more.
    EXPECT_EQ(grid.notifications, 2);
}

TEST(EditableLayout, FarScrolledGridLaysOutAndPaintsOnlyTheWindow) {
    // A row and a column of items reaching past 100,000 px.
    std::vector<EditableLayoutItemPtr> items;
    // 2400 cells at 44 px reach 105,600 px, which is past the 100,000 px scroll.
    for (int i = 0; i < 2400; ++i) items.push_back(gridItem(i, 0, 1, 1));
    for (int i = 1; i < 2400; ++i) items.push_back(gridItem(0, i, 1, 1));
    // This item starts at 2280 * 44 = 100,320 px on both axes. That is inside a 600 x 400 view
    // scrolled to 100,000, while the row and column lie far outside it.
    items.push_back(gridItem(2280, 2280, 2, 2));
    GridView grid(std::move(items));
    grid.layout->horizontalScrollBar()->setValue(100000);
    grid.layout->verticalScrollBar()->setValue(100000);
    ASSERT_EQ(grid.layout->scrollOffset(), QPoint(100000, 100000));
    // Views exist only for items near the view, but every item keeps a session in the layout.
    EXPECT_EQ(grid.layout->boxCount(), 1) << "only the item near the view has a view";
    EXPECT_NE(grid.layout->boxFor(grid.items.back().get()), nullptr);
    EXPECT_EQ(grid.layout->session().itemSessions().size(), grid.items.size()) << "every item has a session";

    grid.layout->horizontalScrollBar()->setValue(0);
    // With x back at 0, only the column's cells near y 100,000 fall in the window.
    const int nearRow = grid.layout->boxCount();
    EXPECT_GT(nearRow, 0);
    EXPECT_LT(nearRow, 40) << "the window reaches 250 px before and 500 px beyond the view";

    // The cells painted are those the origin-started loop paints into the view, and no others.
    const QSize view(600, 400);
    const QPoint scroll(100000, 100000);
    CountingDevice device(view);
    {
        QPainter painter(&device);
        grid.layout->renderer().paint(painter, scroll, view);
    }
    std::vector<QRect> expected;
    // The expected cells follow a loop that starts at the origin in 44 px steps and runs to the
    // view size plus 250 px plus the scroll. Each cell is 40 px inset by 2 px, and a cell counts
    // only if some part of it lies at non-negative view coordinates.
    for (int x = 0; x < view.width() + 250 + scroll.x(); x += 44)
        for (int y = 0; y < view.height() + 250 + scroll.y(); y += 44) {
            const QRect cell(x + 2 - scroll.x(), y + 2 - scroll.y(), 40, 40);
            if (cell.right() >= 0 && cell.bottom() >= 0) expected.push_back(cell);
        }
    // Both lists are sorted by x and then y, so the order of painting does not matter.
    std::sort(expected.begin(), expected.end(), [](QRect a, QRect b) { return std::pair(a.x(), a.y()) < std::pair(b.x(), b.y()); });
    std::vector<QRect> painted = device.engine.painted;
    std::sort(painted.begin(), painted.end(), [](QRect a, QRect b) { return std::pair(a.x(), a.y()) < std::pair(b.x(), b.y()); });
    // Comparing sizes first gives a clear count when the lists differ.
    EXPECT_EQ(painted.size(), expected.size());
    EXPECT_EQ(painted, expected);
}
