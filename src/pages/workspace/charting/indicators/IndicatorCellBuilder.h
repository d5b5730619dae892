#pragma once

#include <QPointer>
#include <qcoro/qcorotask.h>

#include "pages/workspace/charting/indicators/IndicatorViewsServices.h"
#include "presentation/widgets/datatable/ExtCellBuilder.h"

namespace zt {

class IndicatorsPanel;

// The Material icons of the panel and the editor.
namespace IndicatorIcons {
inline constexpr IconData add{0xE145};
inline constexpr IconData remove{0xE15B};
inline constexpr IconData star{0xE838};
inline constexpr IconData starBorder{0xE83A};
inline constexpr IconData visibility{0xE8F4};
inline constexpr IconData visibilityOff{0xE8F5};
inline constexpr IconData settings{0xE8B8};
inline constexpr IconData code{0xE86F};
inline constexpr IconData deleteIcon{0xE872};
inline constexpr IconData ssidChart{0xEB66};
inline constexpr IconData done{0xE876};
inline constexpr IconData arrowRight{0xE5DF};
}  // namespace IndicatorIcons

// The always-shown vertical scroll bar of the settings dialog and the script editor's code view.
inline constexpr const char* indicatorScrollBarStyle =
    "QScrollBar:vertical { width: 10px; background: rgba(128,128,128,40); border-radius: 5px; }"
    "QScrollBar::handle:vertical { background: rgba(128,128,128,160); border-radius: 5px; min-height: 20px; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }";

// A button cell of the panel: an icon on the accent panel's background, in the accent hover
// look under the pointer, with a tooltip.
class IndicatorButtonCell : public ExtCellView {
public:
    static constexpr double height = 16;
    static constexpr double width = 22;

    IndicatorButtonCell(IconData icon, LocalizedText tooltip, const QWidget* context, std::function<void()> onTap);
    QSizeF naturalSize() const override { return {width, height}; }
    void paint(QPainter& painter, const QRectF& rect, const ExtCellPaintState& state) const override;
    bool tap(const QPointF& position, const QRectF& rect) override;
    bool isInteractive() const override { return true; }
    IconData icon() const { return icon_; }
    const LocalizedText& tooltip() const { return tooltip_; }

private:
    IconData icon_;
    LocalizedText tooltip_;
    QColor background_, hoverBackground_, color_, hoverColor_;
    std::function<void()> onTap_;
};

// The cells, filters and row actions of the indicators panel. Every cell and filter reads the
// current chart anew, so a switch of chart shows at the next repaint.
class IndicatorCellBuilder : public ExtCellBuilder {
public:
    IndicatorCellBuilder(IndicatorViewsServices services, IndicatorsPanel* panel);

    ExtCellPtr build(const QWidget* context, const ExtDataColumn& column, const ExtDataRow& row, bool selected,
                     const QColor& color) override;
    bool filterIncludeColumn(const ExtDataColumn& column, const ExtDataRow& row) override;
    bool filterIncludeRow(const ExtDataRow& row) override;

    // Whether the cell text, trimmed and lower-cased, holds the filter text, trimmed and
    // lower-cased; an empty filter passes.
    static bool filterIncludeText(const QString& text, const QString& filter);
    // The CATEGORIES text that the filter reads: the categories joined by single spaces.
    static QString categoriesFilterText(const Indicator& indicator);

    // The row actions.
    void onAddRemoveIndicator(const IndicatorPtr& indicator);
    void onSwitchFavoriteIndicator(const IndicatorPtr& indicator);
    void onSwitchVisibilityEditIndicator(const IndicatorPtr& indicator);
    QCoro::Task<> onEditIndicatorSettings(IndicatorPtr indicator);
    QCoro::Task<> onEditIndicatorCode(IndicatorPtr indicator);
    QCoro::Task<> onDeleteIndicator(IndicatorPtr indicator);

private:
    IndicatorContextPtr contextOf(const Indicator& indicator) const;
    void update();

    IndicatorViewsServices services_;
    QPointer<IndicatorsPanel> panel_;
};

}  // namespace zt
