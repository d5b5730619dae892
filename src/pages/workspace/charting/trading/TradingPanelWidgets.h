#pragma once

#include <QColor>
#include <functional>

#include "core/math/BigFloat.h"
#include "l10n/ThreeLanguageText.h"
#include "presentation/theming/LocalizedText.h"
#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/Icons.h"
#include "presentation/widgets/datatable/ExtCell.h"
#include "presentation/widgets/datatable/ExtDataTableTypes.h"
#include "presentation/widgets/datatable/ExtendedDataTable.h"

namespace zt {

class Clock;

// The box of a trading panel: the level-1 background inside the application's margin.
class TradingPanelBox final : public ThemedWidget {
    Q_OBJECT
public:
    explicit TradingPanelBox(QWidget* child, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void appearanceChanged() override;

private:
    void refreshMargin();
};

// A painted button cell 16 pixels high: a text or an icon on the accent panel's background,
// the accent hover colours under the pointer.
class TradingButtonCell final : public ExtCellView {
public:
    static constexpr double height = 16;
    static constexpr double paddingH = 6;

    TradingButtonCell(QString text, IconData icon, const QWidget* context, std::function<void()> onTap);
    QSizeF naturalSize() const override;
    void paint(QPainter& painter, const QRectF& rect, const ExtCellPaintState& state) const override;
    bool tap(const QPointF& position, const QRectF& rect) override;
    bool isInteractive() const override { return static_cast<bool>(onTap_); }
    QString text() const override { return text_; }
    IconData icon() const { return icon_; }
    // The button's box inside a cell's rectangle.
    QRectF box(const QRectF& rect) const;

private:
    QString text_;
    IconData icon_;
    std::function<void()> onTap_;
    QColor background_, hoverBackground_;
    TextStyle style_, hoverStyle_;
};

// The text in the language of the view's scope.
QString tradingText(const ThreeLanguageText& text, const QWidget* view);

// Column titles by column id, in the three languages.
using TradingColumnTitles = std::vector<std::pair<QString, ThreeLanguageText>>;

// A column title that takes the language of its scope each time it is shown.
class TradingHeaderTitle final : public ThemedWidget {
    Q_OBJECT
public:
    explicit TradingHeaderTitle(ThreeLanguageText text, QWidget* parent = nullptr);
    QString text() const { return tradingText(text_, this); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThreeLanguageText text_;
};

// The title view of a column named in the titles; none for the others.
QWidget* buildTradingHeaderCell(const ExtDataColumn& column, const TradingColumnTitles& titles);
// The trading tables' options: values are never cut, their columns grow to them.
ExtendedDataTableOptions tradingTableOptions();
// Widens the titled columns so that each title shows whole, with its sort arrow and resize
// handle, in whichever language the panel speaks; a column keeps its width when it is enough.
void fitTradingColumnTitles(const std::vector<ExtDataColumnPtr>& columns, const TradingColumnTitles& titles);

// Prices and amounts of the trading tables: the price text with trailing zeros dropped.
QString tradingAmountText(const BigFloat& value);
QString tradingAmountText(double value);

// "Error: " and the message, briefly at the bottom of the view's window.
void showTradingErrorNotice(QWidget* view, const QString& message, Clock& clock);

}  // namespace zt
