#pragma once

#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/datatable/ExtCell.h"
#include "presentation/widgets/datatable/ExtDataTableTypes.h"

namespace zt {

// Draws the cells of one kind of table and decides which rows pass its filters. Each panel
// writes one subclass.
class ExtCellBuilder {
public:
    virtual ~ExtCellBuilder() = default;

    // The view of one cell. Called for the rows in view, once per column in column order;
    // `selected` tells whether the row is the selected one, `color` is the row's current
    // foreground colour (blended for hover and selection) for its texts and icons. None for
    // an empty cell.
    virtual ExtCellPtr build(const QWidget* context, const ExtDataColumn& column, const ExtDataRow& row,
                             bool selected, const QColor& color) = 0;

    // The title view of a column's header (the caller owns it): the title cut with an
    // ellipsis, an empty box of the width for an untitled column of width above 0, else none,
    // and the column then has no header cell at all.
    virtual QWidget* buildHeaderCell(const ExtDataColumn& column);

    // The drag handle of the rows of tables without a comparator.
    virtual ExtCellPtr buildDragIcon(const QColor& color);

    // Whether the row's value in this text column matches the column's filter text.
    virtual bool filterIncludeColumn(const ExtDataColumn& column, const ExtDataRow& row);
    // Whether the row passes the filters of the table as a whole.
    virtual bool filterIncludeRow(const ExtDataRow& row);
};

// A header title: one line in ThemeManager's default text style, cut with an ellipsis, with
// no extra line height.
class ExtHeaderTitle : public ThemedWidget {
    Q_OBJECT
public:
    explicit ExtHeaderTitle(LocalizedText title, QWidget* parent = nullptr);
    QString text() const { return title_.resolve(this); }
    // The text as painted now (cut to the width).
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LocalizedText title_;
};

}  // namespace zt
