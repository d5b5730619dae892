#pragma once

#include "presentation/theming/TextStyle.h"
#include "presentation/widgets/Icons.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace zt {

// The pointer's position while a cell is painted, in the painter's coordinates.
struct ExtCellPaintState {
    std::optional<QPointF> pointer;
    bool hovers(const QRectF& rect) const { return pointer && rect.contains(*pointer); }
};

// The view of one table cell: a light painted object, made by a cell builder for the rows in
// view only and kept while its row stays in view.
class ExtCellView {
public:
    virtual ~ExtCellView() = default;

    // The size the cell takes when its column has no width of its own.
    virtual QSizeF naturalSize() const = 0;
    // True for a filler: it takes the free width of the row (the "EXPAND" column).
    virtual bool isFiller() const { return false; }
    virtual void paint(QPainter& painter, const QRectF& rect, const ExtCellPaintState& state) const = 0;
    // A tap at a position inside the cell's rectangle; true when the cell took it, and the row
    // then is not tapped.
    virtual bool tap(const QPointF& position, const QRectF& rect);
    // Whether the cell answers taps (and shows it under the pointer).
    virtual bool isInteractive() const { return false; }
    // The text the cell shows, for models and tests ("" for icons and pictures).
    virtual QString text() const { return {}; }
};
using ExtCellPtr = std::unique_ptr<ExtCellView>;

// A single line of text, cut with an ellipsis when its box is narrower.
class ExtTextCell : public ExtCellView {
public:
    ExtTextCell(QString text, TextStyle style, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
    QSizeF naturalSize() const override;
    void paint(QPainter& painter, const QRectF& rect, const ExtCellPaintState& state) const override;
    QString text() const override { return text_; }
    const TextStyle& style() const { return style_; }

private:
    QString text_;
    TextStyle style_;
    Qt::Alignment alignment_;
};

// An icon of the icon font; with a tap action it is a small button with a hover background.
class ExtIconCell : public ExtCellView {
public:
    ExtIconCell(IconData icon, QColor color, double size = 16, std::function<void()> onTap = {});
    QSizeF naturalSize() const override { return {size_, size_}; }
    void paint(QPainter& painter, const QRectF& rect, const ExtCellPaintState& state) const override;
    bool tap(const QPointF& position, const QRectF& rect) override;
    bool isInteractive() const override { return static_cast<bool>(onTap_); }
    IconData icon() const { return icon_; }

private:
    IconData icon_;
    QColor color_;
    double size_;
    std::function<void()> onTap_;
};

// A small filled button with an icon (the "ADD" cells): its background under the pointer takes
// the hover colour; a tap runs its action.
class ExtButtonCell : public ExtCellView {
public:
    struct Look {
        QColor background;
        QColor hoverBackground;
        QColor iconColor;
        double height = 16;
        double iconSize = 14;
        double horizontalPadding = 6;
        double radius = 3;
    };
    ExtButtonCell(IconData icon, Look look, std::function<void()> onTap);
    QSizeF naturalSize() const override;
    void paint(QPainter& painter, const QRectF& rect, const ExtCellPaintState& state) const override;
    bool tap(const QPointF& position, const QRectF& rect) override;
    bool isInteractive() const override { return true; }
    IconData icon() const { return icon_; }
    const Look& look() const { return look_; }
    // Where the button is drawn in a cell's rectangle (left-aligned, centred vertically).
    QRectF buttonRect(const QRectF& rect) const;

private:
    IconData icon_;
    Look look_;
    std::function<void()> onTap_;
};

// Takes the free width of its row; an optional content is drawn at its left.
class ExtFillerCell : public ExtCellView {
public:
    explicit ExtFillerCell(ExtCellPtr content = nullptr);
    QSizeF naturalSize() const override;
    bool isFiller() const override { return true; }
    void paint(QPainter& painter, const QRectF& rect, const ExtCellPaintState& state) const override;
    bool tap(const QPointF& position, const QRectF& rect) override;
    bool isInteractive() const override { return content_ && content_->isInteractive(); }
    QString text() const override { return content_ ? content_->text() : QString(); }

private:
    ExtCellPtr content_;
};

// A drawing of a fixed size (a sparkline, a colour dot...).
class ExtPainterCell : public ExtCellView {
public:
    using Painter = std::function<void(QPainter&, const QRectF&)>;
    ExtPainterCell(QSizeF size, Painter painter);
    QSizeF naturalSize() const override { return size_; }
    void paint(QPainter& painter, const QRectF& rect, const ExtCellPaintState& state) const override;

private:
    QSizeF size_;
    Painter painter_;
};

// Cells side by side with a gap, centred vertically (an icon before a text...).
class ExtRowCell : public ExtCellView {
public:
    explicit ExtRowCell(std::vector<ExtCellPtr> children, double gap = 4);
    QSizeF naturalSize() const override;
    void paint(QPainter& painter, const QRectF& rect, const ExtCellPaintState& state) const override;
    bool tap(const QPointF& position, const QRectF& rect) override;
    bool isInteractive() const override;
    QString text() const override;

private:
    std::vector<QRectF> childRects(const QRectF& rect) const;
    std::vector<ExtCellPtr> children_;
    double gap_;
};

}  // namespace zt
