#pragma once

#include "addin_default/commands/ToolSupport.h"
#include "models/addin/drawing/DrawingCommandPainter.h"

namespace zt {

// A tool of one point placed by a single press: until then the point follows the pointer;
// afterwards its one handle moves it.
class DrawingCommandPointAnnotation : public DrawingCommand {
public:
    DrawingCommandPointAnnotation();

    void onPanDown(const SubWindowSnapshot& s, double x, double y) override;
    void onHover(const SubWindowSnapshot& s, double x, double y) override;
    void onPanUpdate(const SubWindowSnapshot& s, double x, double y) override { onHover(s, x, y); }
    void onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) override;
};

// A text whose box has its bottom-left corner at the point. Property "Text" (aligned left).
class DrawingCommandText final : public DrawingCommandPointAnnotation {
public:
    static constexpr const char* name = "DrawingCommandText";

    DrawingCommandText();
    QString className() const override { return QString::fromLatin1(name); }
};

// A text on a rounded, tinted box placed as the text's. Properties "Text" and "Background".
class DrawingCommandComment final : public DrawingCommandPointAnnotation {
public:
    static constexpr const char* name = "DrawingCommandComment";

    DrawingCommandComment();
    QString className() const override { return QString::fromLatin1(name); }
};

using DrawingCommandTextFactory = ToolFactory<DrawingCommandText>;
using DrawingCommandCommentFactory = ToolFactory<DrawingCommandComment>;

// The text in its box (kept inside the chart), and a grey dot at the point.
class DrawingCommandTextPainter final : public DrawingCommandPainter {
public:
    static inline const QColor dotColor{0xBD, 0xBD, 0xBD};

    QString commandClassName() const override { return QString::fromLatin1(DrawingCommandText::name); }
    void draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart, const SubWindowSnapshot& s) override;
};

// The box filled with "Background", the text, and a dot of the background colour made opaque.
class DrawingCommandCommentPainter final : public DrawingCommandPainter {
public:
    QString commandClassName() const override { return QString::fromLatin1(DrawingCommandComment::name); }
    void draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart, const SubWindowSnapshot& s) override;
};

}  // namespace zt
