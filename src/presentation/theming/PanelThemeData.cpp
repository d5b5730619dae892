/*
 * Implements the per-level panel look, its hover look and the four-slot registry. A Hover starts
 * unlinked, and every accessor throws UnlinkedHoverError until link sets the parent, level and
 * registry; link is reachable only from ThemeBuilder. copyWith and lerp return panels with a fresh
 * unlinked hover, so a derived panel must be linked again before its hover is read.
 */
#include "presentation/theming/PanelThemeData.h"

namespace zt {

namespace {
[[noreturn]] void unlinked(const char* field) {
    throw UnlinkedHoverError(std::string("Hover.") + field + " read before the hover was linked to its theme.");
}
}  // namespace

const PanelThemeData& Hover::parent() const {
    if (!parent_) unlinked("parent");
    return *parent_;
}

PanelThemeLevel Hover::level() const {
    if (!level_) unlinked("level");
    return *level_;
}

const PanelThemeRegistry& Hover::registry() const {
    if (!registry_) unlinked("registry");
    return *registry_;
}

void Hover::link(const PanelThemeData* parent, PanelThemeLevel level, const PanelThemeRegistry* registry) {
    parent_ = parent;
    level_ = level;
    registry_ = registry;
}

Color Hover::color() const {
    const auto& reg = registry();
    // Hover colours swap two backgrounds: the accent level hovers in the level2 background and
    // every other level in the accent background, while normal does the reverse for its text
    // colour.
    return level() == PanelThemeLevel::accent ? reg.level2().backgroundColor : reg.accent().backgroundColor;
}

TextStyle Hover::normal() const {
    const auto& reg = registry();
    const Color c = level() == PanelThemeLevel::accent ? reg.accent().backgroundColor : reg.level2().backgroundColor;
    return parent().normal.withColor(c);
}

PanelThemeData PanelThemeData::copyWith(const Changes& c) const {
    PanelThemeData copy = *this;
    if (c.backgroundColor) copy.backgroundColor = *c.backgroundColor;
    if (c.code) copy.code = *c.code;
    if (c.heading1) copy.heading1 = *c.heading1;
    if (c.heading2) copy.heading2 = *c.heading2;
    if (c.iconSmallTheme) copy.iconSmallTheme = *c.iconSmallTheme;
    if (c.iconTheme) copy.iconTheme = *c.iconTheme;
    if (c.normal) copy.normal = *c.normal;
    if (c.small) copy.small = *c.small;
    // The copied hover would still point at the source panel as its parent, so it is reset to
    // unlinked.
    copy.hover = Hover();
    return copy;
}

PanelThemeData PanelThemeData::withFontColor(const Color& color) const {
    IconStyle icon = iconTheme;
    icon.color = color;
    IconStyle iconSmall = iconSmallTheme;
    iconSmall.color = color;
    Changes changes;
    changes.code = code.withColor(color);
    changes.heading1 = heading1.withColor(color);
    changes.heading2 = heading2.withColor(color);
    changes.iconSmallTheme = iconSmall;
    changes.iconTheme = icon;
    changes.normal = normal.withColor(color);
    changes.small = small.withColor(color);
    return copyWith(changes);
}

PanelThemeData PanelThemeData::lerp(const PanelThemeData& o, double t) const {
    // Starts from a default panel, so the result's hover is unlinked; every colour and style is
    // interpolated, including the message styles that copyWith cannot change.
    PanelThemeData out;
    out.backgroundColor = lerpColor(backgroundColor, o.backgroundColor, t);
    out.heading1 = heading1.lerp(o.heading1, t);
    out.heading2 = heading2.lerp(o.heading2, t);
    out.normal = normal.lerp(o.normal, t);
    out.small = small.lerp(o.small, t);
    out.code = code.lerp(o.code, t);
    out.error = error.lerp(o.error, t);
    out.warning = warning.lerp(o.warning, t);
    out.info = info.lerp(o.info, t);
    out.success = success.lerp(o.success, t);
    out.highlight = highlight.lerp(o.highlight, t);
    out.iconTheme = iconTheme.lerp(o.iconTheme, t);
    out.iconSmallTheme = iconSmallTheme.lerp(o.iconSmallTheme, t);
    return out;
}

PanelThemeRegistry::PanelThemeRegistry(std::shared_ptr<PanelThemeData> level1, std::shared_ptr<PanelThemeData> level2,
                                       std::shared_ptr<PanelThemeData> level3, std::shared_ptr<PanelThemeData> accent)
    : panels_{std::move(level1), std::move(level2), std::move(level3), std::move(accent)} {}

std::shared_ptr<PanelThemeRegistry> PanelThemeRegistry::copyWith() const {
    // The four shared pointers are copied, so both registries refer to the same panel objects
    // rather than to copies of them.
    return std::make_shared<PanelThemeRegistry>(panels_[0], panels_[1], panels_[2], panels_[3]);
}

std::shared_ptr<PanelThemeRegistry> PanelThemeRegistry::lerp(const PanelThemeRegistry&, double) const {
    // Ignores the other registry and t entirely.
    return copyWith();
}

}  // namespace zt
