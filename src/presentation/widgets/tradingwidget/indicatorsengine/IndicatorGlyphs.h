#pragma once

#include <QFont>
#include <QImage>
#include <QPen>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <optional>
#include <deque>

class QColor;
class QPainter;

namespace zt {

// Paints short texts and icon glyphs glyph by glyph from fonts loaded once. Laying a text out
// through QFont takes Qt's font database lock at every step, so threads painting texts side by
// side would wait on one another; a raw font, once loaded, paints without it. One instance
// serves one thread.
class IndicatorGlyphs {
public:
    struct Metrics {
        double ascent = 0;
        double descent = 0;
    };

    // The font of the family (the application's when empty) at the pixel size, made once.
    const QFont& font(const QString& family, int pixelSize, bool bold = false, bool italic = false);
    // The font's line metrics; none when it cannot be loaded as a raw font.
    std::optional<Metrics> metrics(const QFont& font);
    // Paints the text in the colour with the left end of its baseline at `baseline`, glyph
    // after glyph with the font's kerned advances. False, painting nothing, when the text needs
    // what only a layout gives (a character outside Latin and common signs, a combining mark,
    // a glyph the font lacks): the caller then lays it out.
    bool paint(QPainter& canvas, const QFont& font, const QColor& color, const QString& text, QPointF baseline);

    // Paints the horizontal line from x 0 to `length` at height y with the pen, as the canvas's
    // hints have it. Its pixels are painted once into a strip, which is laid over the canvas
    // again while the pen, the length and the line's place within its pixel row stay: each
    // pixel blends as painting the line blends it, and a long antialiased line costs a copy.
    // False, painting nothing, when the canvas does more than move by whole pixels or blends
    // other than plainly: the caller then paints the line.
    bool paintHorizontalLine(QPainter& canvas, const QPen& pen, double length, double y);

private:
    const QRawFont* rawFont(const QFont& font);

    struct Made {
        QString family;
        int pixelSize;
        bool bold, italic;
        QFont font;
    };
    struct Loaded {
        QFont font;
        QRawFont raw;
    };
    std::deque<Made> made_;  // a few styles at most; what was handed out stays put
    std::deque<Loaded> fonts_;
    struct Strip {
        QPen pen;
        double length = 0;
        double within = 0;  // the line's height within its row, and the strip's rows above it
        int hints = 0;
        QImage image;
    };
    static constexpr size_t kKeptStrips = 8;
    std::deque<Strip> strips_;  // the latest first
};

}  // namespace zt
