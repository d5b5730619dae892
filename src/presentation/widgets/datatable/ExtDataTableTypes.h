#pragma once

#include "core/enums/EnumInfo.h"
#include "presentation/theming/LocalizedText.h"
#include "presentation/theming/ThemeColor.h"

#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <any>
#include <functional>
#include <memory>
#include <optional>

namespace zt {

class ExtFilterTextController;

// none: the column has no filter; text: the header shows a text field under the title and rows
// are tested against its text.
ZT_ENUM(ExtDataFilterType, none, text)

// One column of an ExtendedDataTable. Panels create the columns and hand them to the controller,
// which owns them from then on; the header changes width and filter text in place.
struct ExtDataColumn {
    // Key of the column: names the sort column, matches columns of an old and a new controller,
    // and is what cell builders switch on ("SYMBOL", "NAME", "EXPAND", ...).
    QString id;
    // Header text; empty means no title.
    LocalizedText title;
    // Above 0 the cells are boxed to this width; 0 or less they take their natural width.
    double width = -1;
    // A 12 px resize handle at the right end of the header box.
    bool resizable = false;
    ExtDataFilterType filterType = ExtDataFilterType::none;
    // The filter text of a text column; made by the header the first time it is built.
    std::shared_ptr<ExtFilterTextController> filterController;
    // Whether the user can drag the column to another place.
    bool movable = true;
    // Shown when the pointer rests on the column's header; empty: none.
    LocalizedText tooltip;

    // The current filter text ("" without a controller).
    QString filterText() const;

    static std::shared_ptr<ExtDataColumn> make(QString id, LocalizedText title, double width, bool resizable = false,
                                               ExtDataFilterType filterType = ExtDataFilterType::none,
                                               bool movable = true) {
        return std::make_shared<ExtDataColumn>(
            ExtDataColumn{std::move(id), std::move(title), width, resizable, filterType, nullptr, movable, {}});
    }
};
using ExtDataColumnPtr = std::shared_ptr<ExtDataColumn>;

// One row of an ExtendedDataTable: the displayed object (an order, a position, an instrument...).
// Rows are compared by identity: the same object is the same row.
struct ExtDataRow {
    std::any data;

    template <typename T>
    const T& as() const {
        return std::any_cast<const T&>(data);
    }
    template <typename T>
    const T* asIf() const {
        return std::any_cast<T>(&data);
    }
    template <typename T>
    static std::shared_ptr<ExtDataRow> of(T value) {
        return std::make_shared<ExtDataRow>(ExtDataRow{std::any(std::move(value))});
    }
};
using ExtDataRowPtr = std::shared_ptr<ExtDataRow>;

// The paddings of a table.
struct ExtDataTableStyle {
    // Not painted by the table itself.
    std::optional<Color> backColor;
    // Around the whole table.
    QMarginsF padding{2, 2, 2, 2};
    // Around the header row and around every row.
    QMarginsF rowPadding{5, 1, 12, 1};

    struct Changes {
        std::optional<Color> backColor;
        std::optional<QMarginsF> padding;
        std::optional<QMarginsF> rowPadding;
    };
    ExtDataTableStyle copyWith(const Changes& changes) const {
        ExtDataTableStyle copy = *this;
        if (changes.backColor) copy.backColor = changes.backColor;
        if (changes.padding) copy.padding = *changes.padding;
        if (changes.rowPadding) copy.rowPadding = *changes.rowPadding;
        return copy;
    }
};

// What a row's visibility watcher reports: the row's size and the part of it in view.
struct ExtRowVisibility {
    // "VD_" + the row's index in rows + "_" + the row key.
    QString key;
    QSizeF size;
    // The visible part, in the row's own coordinates (empty when out of view).
    QRectF visibleBounds;
    // Visible height over the row's height, 0 to 1.
    double visibleFraction = 0;
};

using ExtRowKeyBuilder = std::function<QString(const ExtDataRow& row)>;
using ExtRowVisibilityListener = std::function<void(const ExtDataRowPtr& row, const ExtRowVisibility& info)>;

}  // namespace zt
