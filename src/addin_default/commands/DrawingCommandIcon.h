#pragma once

#include <vector>

#include "addin_default/commands/ToolSupport.h"
#include "models/addin/drawing/DrawingCommandPainter.h"

namespace zt {

class SettingsStore;

// One glyph of the Material icon font, named as the font names it.
struct NamedGlyph {
    const char* name;
    char32_t codePoint;
};

// A glyph placed on the chart: point 0 is its centre, point 1 a handle whose distance sets the
// size (twice the distance) and whose direction turns it. One press places it 30 px wide of
// handle, upright. The glyph is chosen in a dialog before the tool becomes active.
class DrawingCommandIcon : public DrawingCommand {
public:
    static constexpr const char* name = "DrawingCommandIcon";
    static constexpr const char* iconName = "Icon";
    static constexpr const char* colorName = "Color";
    static constexpr double handleDistance = 30;

    DrawingCommandIcon();
    QString className() const override { return QString::fromLatin1(name); }

    void onPanDown(const SubWindowSnapshot& s, double x, double y) override;
    void onHover(const SubWindowSnapshot& s, double x, double y) override;
    void onPanUpdate(const SubWindowSnapshot& s, double x, double y) override { onHover(s, x, y); }
    void onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) override;
    std::shared_ptr<DialogBuilder> createDialogBuilder() override;

    // What the dialog reports: the glyph becomes the "Icon" value, without a notice.
    void selectGlyph(char32_t codePoint);
    // Where the dialog keeps its recent and favourite icons; nothing is remembered without one.
    void setSettingsStore(SettingsStore* store) { settings_ = store; }
    SettingsStore* settingsStore() const { return settings_; }

    // The 298 glyphs the dialog offers, in its order (two names appear twice).
    static const std::vector<NamedGlyph>& dialogGlyphs();

private:
    void updateAnchorPoint() { ToolSupport::placeAnchors(*this, 2); }

    SettingsStore* settings_ = nullptr;
};

// Makes icon tools whose dialog remembers its icons in the application's settings store.
class DrawingCommandIconFactory final : public DrawingCommandFactory {
public:
    explicit DrawingCommandIconFactory(SettingsStore* store = nullptr) : store_(store) {}
    std::shared_ptr<DrawingCommand> create() const override {
        auto icon = std::make_shared<DrawingCommandIcon>();
        icon->setSettingsStore(store_);
        return icon;
    }

private:
    SettingsStore* store_;
};

class DrawingCommandIconPainter final : public DrawingCommandPainter {
public:
    QString commandClassName() const override { return QString::fromLatin1(DrawingCommandIcon::name); }
    void draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart, const SubWindowSnapshot& s) override;
};

}  // namespace zt
