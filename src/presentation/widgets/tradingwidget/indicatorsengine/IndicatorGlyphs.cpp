/*
 * Paints text and horizontal lines on a QPainter by faster routes, and returns false when the
 * caller must paint them itself. Fonts are cached per style, and raw fonts per QFont. Both are
 * held in deques, so the references and pointers handed out stay valid as entries are added. Text
 * goes out as one QGlyphRun placed by kerned advances. Lines are painted once into small strip
 * images, which are cached and copied onto the canvas.
 */
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorGlyphs.h"

#include <QColor>
#include <QGlyphRun>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace zt {

namespace {

// Characters that map to one glyph each and are placed left to right without shaping.
bool isPlain(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        // A surrogate pair is two QChars for one glyph, and a mark needs shaping, so either breaks
        // the one-glyph-per-character placement.
        if (c.isSurrogate() || c.isMark()) return false;
        const QChar::Script script = c.script();
        return script == QChar::Script_Common || script == QChar::Script_Latin || script == QChar::Script_Unknown;
    });
}

}  // namespace

const QFont& IndicatorGlyphs::font(const QString& family, int pixelSize, bool bold, bool italic) {
    // A linear search, since only a few styles are expected.
    for (const Made& m : made_)
        if (m.family == family && m.pixelSize == pixelSize && m.bold == bold && m.italic == italic) return m.font;
    QFont font = family.isEmpty() ? QFont() : QFont(family);
    font.setPixelSize(pixelSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    made_.push_back({family, pixelSize, bold, italic, font});
    // Safe to return because a deque's push_back leaves existing elements in place.
    return made_.back().font;
}

const QRawFont* IndicatorGlyphs::rawFont(const QFont& font) {
    // A font that failed to load is cached too, so later calls return nullptr at once without
    // loading it again.
    for (const Loaded& loaded : fonts_)
        if (loaded.font == font) return loaded.raw.isValid() ? &loaded.raw : nullptr;
    fonts_.push_back({font, QRawFont::fromFont(font)});
    return fonts_.back().raw.isValid() ? &fonts_.back().raw : nullptr;
}

std::optional<IndicatorGlyphs::Metrics> IndicatorGlyphs::metrics(const QFont& font) {
    const QRawFont* raw = rawFont(font);
    if (!raw) return std::nullopt;
    return Metrics{raw->ascent(), raw->descent()};
}

bool IndicatorGlyphs::paint(QPainter& canvas, const QFont& font, const QColor& color, const QString& text,
                            QPointF baseline) {
    if (text.isEmpty()) return true;
    if (!isPlain(text)) return false;
    const QRawFont* raw = rawFont(font);
    if (!raw) return false;
    const QList<quint32> glyphs = raw->glyphIndexesForString(text);
    // Glyph index 0 is the font's missing glyph, and a count mismatch means characters did not map
    // one to one.
    if (glyphs.size() != text.size() || std::find(glyphs.begin(), glyphs.end(), 0u) != glyphs.end()) return false;
    const QList<QPointF> advances = raw->advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
    QList<QPointF> positions;
    positions.reserve(glyphs.size());
    QPointF at;
    // Positions are running sums: advances 5, 6 and 4 give x positions 0, 5 and 11.
    for (const QPointF& advance : advances) {
        positions.push_back(at);
        at += advance;
    }
    QGlyphRun run;
    run.setRawFont(*raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    canvas.setPen(color);
    canvas.drawGlyphRun(baseline, run);
    return true;
}

bool IndicatorGlyphs::paintHorizontalLine(QPainter& canvas, const QPen& pen, double length, double y) {
    const QPaintDevice* device = canvas.device();
    const QTransform& moved = canvas.transform();
    // Beyond a million pixels a strip would say nothing of the line, and take too much memory.
    constexpr double far = 1e6;
    // The strip is copied pixel for pixel, so any scaling, fractional offset, other blend mode or
    // opacity would make it differ from drawing the line. The negated comparisons also reject NaN.
    if (!device || device->devType() != QInternal::Image || device->devicePixelRatio() != 1 ||
        moved.type() > QTransform::TxTranslate || moved.dx() != std::floor(moved.dx()) ||
        moved.dy() != std::floor(moved.dy()) || canvas.compositionMode() != QPainter::CompositionMode_SourceOver ||
        canvas.opacity() != 1.0 || !(length > 0 && length < far) || !(std::abs(y) < far) || !(pen.widthF() < 100))
        return false;
    // Whole pixels around the line, as far as its width and its antialiased edges reach.
    const int margin = int(std::ceil(pen.widthF())) + 2;
    const double row = std::floor(y);
    // For example, y = 10.3 with width 1 gives margin 3, row 10 and within 3.3. The strip is drawn
    // at row 7, which puts the line back at 10.3.
    const double within = y - row + margin;
    const int hints = int(canvas.renderHints());
    // Keying on the line's place within its row lets y = 10.3 and y = 20.3 share one strip.
    auto same = [&](const Strip& s) { return s.length == length && s.within == within && s.hints == hints && s.pen == pen; };
    auto found = std::find_if(strips_.begin(), strips_.end(), same);
    if (found == strips_.end()) {
        Strip strip{pen, length, within, hints,
                    QImage(int(std::ceil(length)) + 2 * margin, 2 * margin + 1, QImage::Format_ARGB32_Premultiplied)};
        strip.image.fill(Qt::transparent);
        QPainter painter(&strip.image);
        painter.setRenderHints(canvas.renderHints());
        painter.setPen(pen);
        // Shifting by the margin leaves room for the line's left cap and antialiasing. Drawing the
        // strip at -margin undoes the shift.
        painter.translate(margin, 0);
        painter.drawLine(QPointF(0, within), QPointF(length, within));
        painter.end();
        // A hit is not moved forward, so the oldest-inserted strip is evicted first.
        if (strips_.size() >= kKeptStrips) strips_.pop_back();
        strips_.push_front(std::move(strip));
        found = strips_.begin();
    }
    canvas.drawImage(QPointF(-margin, row - margin), found->image);
    return true;
}

}  // namespace zt
