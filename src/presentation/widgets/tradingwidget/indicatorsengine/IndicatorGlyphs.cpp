#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorGlyphs.h"

#include <QColor>
#include <QGlyphRun>
#include <QPainter>
#include <algorithm>

namespace zt {

namespace {

// Characters that map to one glyph each and are placed left to right without shaping.
bool isPlain(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        if (c.isSurrogate() || c.isMark()) return false;
        const QChar::Script script = c.script();
        return script == QChar::Script_Common || script == QChar::Script_Latin || script == QChar::Script_Unknown;
    });
}

}  // namespace

const QFont& IndicatorGlyphs::font(const QString& family, int pixelSize, bool bold, bool italic) {
    for (const Made& m : made_)
        if (m.family == family && m.pixelSize == pixelSize && m.bold == bold && m.italic == italic) return m.font;
    QFont font = family.isEmpty() ? QFont() : QFont(family);
    font.setPixelSize(pixelSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    made_.push_back({family, pixelSize, bold, italic, font});
    return made_.back().font;
}

const QRawFont* IndicatorGlyphs::rawFont(const QFont& font) {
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
    if (glyphs.size() != text.size() || std::find(glyphs.begin(), glyphs.end(), 0u) != glyphs.end()) return false;
    const QList<QPointF> advances = raw->advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
    QList<QPointF> positions;
    positions.reserve(glyphs.size());
    QPointF at;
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

}  // namespace zt
