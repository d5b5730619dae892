/*
 * Implements the icon drawing: one glyph centred on point 0, its size and rotation set by a handle
 * at point 1. A single press places the centre and puts the handle a fixed pixel distance to the
 * right, which finishes the drawing. Moving handle 0 carries the whole icon along, and moving
 * handle 1 resizes and turns it. The glyph dialog writes the chosen code point back through
 * selectGlyph, reaching the drawing only through a weak pointer.
 */
#include "addin_default/commands/DrawingCommandIcon.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <numbers>

#include "core/drawing/ColorExtensions.h"
#include "core/drawing/IconFonts.h"
#include "presentation/widgets/icon_selector/IconSelectorDialog.h"

namespace zt {

using namespace ToolSupport;

namespace {

// Every glyph chosen here refers to the Material Icons font with no font package.
IconGlyph materialGlyph(char32_t codePoint) {
    return IconGlyph{static_cast<qint64>(codePoint), QString::fromLatin1(IconFonts::kMaterialIcons), std::nullopt, false};
}

// The chooser over the dialog's glyphs; a choice lands in the drawing while it lives.
class IconDialogBuilder final : public DialogBuilder {
public:
    // The drawing is held weakly, so an open dialog does not keep a removed drawing alive.
    IconDialogBuilder(std::weak_ptr<DrawingCommandIcon> icon, SettingsStore* store)
        : icon_(std::move(icon)), store_(store) {}
    QWidget* build(QWidget* parent) const override {
        std::vector<IconData> icons;
        // The dialog receives only the code points of the drawing's dialog glyphs.
        for (const NamedGlyph& glyph : DrawingCommandIcon::dialogGlyphs()) icons.push_back(IconData{glyph.codePoint});
        // The weak pointer is copied so the callback stays valid after this builder is gone.
        auto icon = icon_;
        return new IconSelectorDialog(
            std::move(icons),
            [icon](IconData chosen) {
                // If the drawing no longer exists, the choice is dropped.
                if (auto drawing = icon.lock()) drawing->selectGlyph(chosen.codePoint);
            },
            store_, Clock::system(), parent);
    }

private:
    std::weak_ptr<DrawingCommandIcon> icon_;
    SettingsStore* store_;
};

}  // namespace

// The single default point is the one the first press fills; the star is the initial glyph.
DrawingCommandIcon::DrawingCommandIcon() {
    anchorPath().type = AnchorPathType::circle;
    addProperty(QString::fromLatin1(iconName), std::make_shared<IconValue>(materialGlyph(IconSelectorDialog::star.codePoint)),
                QString(), QStringLiteral("Icon to display."));
    addProperty(QString::fromLatin1(colorName), std::make_shared<RGBAColorValue>(Color{1, 1, 152 / 255.0, 0}),
                PropertyGroup::style, QStringLiteral("Icon color and opacity."));
    points = {DrawingPoint{}};
}

// A drawing without the icon property ignores the choice; otherwise the property gets a new
// IconValue in the Material font.
void DrawingCommandIcon::selectGlyph(char32_t codePoint) {
    if (const PropertyPtr property = findProperty(QString::fromLatin1(iconName)))
        property->setValue(std::make_shared<IconValue>(materialGlyph(codePoint)));
}

std::shared_ptr<DialogBuilder> DrawingCommandIcon::createDialogBuilder() {
    // shared_from_this needs the drawing to be owned by a shared_ptr already; otherwise it throws
    // std::bad_weak_ptr.
    return std::make_shared<IconDialogBuilder>(std::static_pointer_cast<DrawingCommandIcon>(shared_from_this()),
                                               settings_);
}

void DrawingCommandIcon::onPanDown(const SubWindowSnapshot& s, double x, double y) {
    // Presses after the drawing is done are ignored, and so is a press with any other number of
    // points than one.
    if (interactionStatus != DrawingCommandInteractionStatus::inprogress) return;
    associateSubWindow(s);
    setCursor(*this, Qt::CrossCursor);
    if (points.size() != 1) return;
    points[0] = pointerPoint(s, x, y);
    // Point 1 is placed handleDistance pixels to the right at the same price, so the icon's first
    // size comes from that distance.
    points.push_back(DrawingPoint{s.computeTime(x + handleDistance), points[0].price});
    interactionStatus = DrawingCommandInteractionStatus::done;
    anchorPath().addPoint(points[0].time, points[0].price);
    anchorPath().addPoint(points[1].time, points[1].price);
    updateAnchorPoint();
    persist();
}

void DrawingCommandIcon::onHover(const SubWindowSnapshot& s, double x, double y) {
    // Point 1 follows the pointer only while both points exist and the drawing is still in
    // progress.
    if (points.size() == 2 && interactionStatus == DrawingCommandInteractionStatus::inprogress)
        points[1] = pointerPoint(s, x, y);
}

void DrawingCommandIcon::onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) {
    const int index = anchorIndex(*this, anchor);
    // Moving handle 0 shifts point 1 by the same time and price as point 0, keeping the icon's
    // offset in chart terms. Example: point 0 moving up 5 in price moves point 1 up 5 too.
    if (points.size() >= 2 && index == 0) {
        const DrawingPoint p = pointerPoint(s, x, y);
        const qint64 dt = p.time - points[0].time;
        const double dp = p.price - points[0].price;
        points[0] = p;
        points[1].time += dt;
        points[1].price += dp;
    } else if (points.size() >= 2 && index == 1) {
        // Handle 1 alone changes both the size and the angle.
        points[1] = pointerPoint(s, x, y);
    }
    updateAnchorPoint();
}

void DrawingCommandIconPainter::draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot&,
                                     const SubWindowSnapshot& s) {
    if (command.points.size() < 2) return;
    const auto icon = require<IconValue>(command, QString::fromLatin1(DrawingCommandIcon::iconName));
    const auto color = require<RGBAColorValue>(command, QString::fromLatin1(DrawingCommandIcon::colorName));
    const QPointF p0 = toPixels(s, command.points[0]);
    const QPointF p1 = toPixels(s, command.points[1]);
    // The handle lies on the rim of a circle around the centre, and the glyph's pixel size is that
    // circle's diameter. Example: a handle 3 px right of and 4 px below the centre gives a
    // distance of 5 and a size of 10.
    const double size = 2 * std::hypot(p1.x() - p0.x(), p1.y() - p0.y());
    const int pixels = static_cast<int>(std::lround(size));
    if (!std::isfinite(size) || pixels < 1) return;  // a handle on the centre shows nothing
    QString family = IconFonts::familyFor(icon->icon.fontFamily.value_or(QString()));
    // Glyphs from a font package use a family name prefixed with that package's path.
    if (icon->icon.fontPackage) family = QStringLiteral("packages/") + *icon->icon.fontPackage + QLatin1Char('/') + family;
    QFont font(family);
    font.setPixelSize(pixels);
    const char32_t codePoint = static_cast<char32_t>(icon->icon.codePoint);
    // The code point becomes a single character, or a surrogate pair when it lies above the Basic
    // Multilingual Plane.
    const QString text = QString::fromUcs4(&codePoint, 1);
    const QFontMetricsF metrics(font);
    const double w = metrics.horizontalAdvance(text), h = metrics.height();
    // The save and restore undo the translate and rotate steps below, so later drawing on this
    // canvas is unaffected.
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    canvas.setRenderHint(QPainter::TextAntialiasing, true);
    canvas.translate(p0);
    // The rotation is the handle's angle from the centre, in degrees; with screen y pointing down,
    // a handle straight right gives 0 and one straight below gives 90.
    canvas.rotate(std::atan2(p1.y() - p0.y(), p1.x() - p0.x()) * 180 / std::numbers::pi);
    // Shifting by half the text box after rotating keeps the glyph centred on point 0 at any
    // angle.
    canvas.translate(-w / 2, -h / 2);
    canvas.setFont(font);
    canvas.setPen(ColorExtensions::toQColor(color->color));
    canvas.drawText(QRectF(0, 0, w, h), Qt::AlignLeft | Qt::AlignTop, text);
    canvas.restore();
}

}  // namespace zt
