#pragma once

#include <QLayout>
#include <optional>
#include <vector>

namespace zt {

// A cell of the layout grid: the child sits at the given tracks, aligned left and centred
// vertically. Without a column start it takes the first free columns of its row.
struct LayoutGridPlacement {
    QWidget* child = nullptr;
    int columnSpan = 1;
    int rowStart = 0;
    std::optional<int> columnStart;
    int rowSpan = 1;
};

// The label-and-value grid of the edition panels: `columns` column tracks of `columnSize` (a
// track widens only where a cell's content would otherwise be cut), one more column track as
// wide as its content, and `rowCount` row tracks of a fixed size.
class LayoutGrid : public QLayout {
    Q_OBJECT
public:
    struct Options {
        double columnGap = 4;
        double columnSize = 45;
        int columns = 5;
        double rowGap = 6;
        double rowSize = 26;
    };

    LayoutGrid(int rowCount, Options options, QWidget* parent = nullptr);
    ~LayoutGrid() override;

    // Adds the child (reparented to the layout's widget) at its placement.
    void addPlacement(LayoutGridPlacement placement);

    int rowCount() const { return rowCount_; }
    int columnTrackCount() const { return options_.columns + 1; }
    const Options& options() const { return options_; }
    // Widths of the column tracks for the current children; the last one follows its content.
    std::vector<double> columnTrackWidths() const;
    // The rectangle of a cell's tracks, relative to the layout's origin.
    QRectF cellRect(const LayoutGridPlacement& placement) const;
    const std::vector<LayoutGridPlacement>& placements() const { return placements_; }

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    int firstFreeColumn(int row, int span, int rowSpan) const;

    int rowCount_;
    Options options_;
    std::vector<LayoutGridPlacement> placements_;
    QList<QLayoutItem*> items_;
};

}  // namespace zt
