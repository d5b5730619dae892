#pragma once

#include "presentation/theming/PanelThemeLevel.h"
#include "presentation/theming/TextStyle.h"

#include <memory>
#include <optional>
#include <stdexcept>

namespace zt {

class PanelThemeData;
class PanelThemeRegistry;

// Raised when a hover look is read from a panel that was never linked into a registry.
class UnlinkedHoverError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The hover look of one panel level; linked once, when its theme is built.
class Hover {
public:
    const PanelThemeData& parent() const;
    PanelThemeLevel level() const;
    const PanelThemeRegistry& registry() const;
    bool isLinked() const { return parent_ && registry_ && level_; }

    // The accent background; the level2 background for the accent level.
    Color color() const;
    // The parent's normal style in the level2 background; in the accent background for the
    // accent level.
    TextStyle normal() const;

private:
    friend class ThemeBuilder;
    void link(const PanelThemeData* parent, PanelThemeLevel level, const PanelThemeRegistry* registry);

    const PanelThemeData* parent_ = nullptr;
    std::optional<PanelThemeLevel> level_;
    const PanelThemeRegistry* registry_ = nullptr;
};

// The colours and text styles of one panel level.
class PanelThemeData {
public:
    Color backgroundColor = colorFromArgb(0x00000000);
    TextStyle heading1;
    TextStyle heading2;
    TextStyle normal;
    TextStyle small;
    TextStyle code;
    TextStyle error;
    TextStyle warning;
    TextStyle info;
    TextStyle success;
    TextStyle highlight;
    IconStyle iconTheme;
    IconStyle iconSmallTheme;
    Hover hover;

    struct Changes {
        std::optional<Color> backgroundColor;
        std::optional<TextStyle> code;
        std::optional<TextStyle> heading1;
        std::optional<TextStyle> heading2;
        std::optional<IconStyle> iconSmallTheme;
        std::optional<IconStyle> iconTheme;
        std::optional<TextStyle> normal;
        std::optional<TextStyle> small;
    };
    // A copy with the given values; the coloured message styles are kept, the hover is new.
    PanelThemeData copyWith(const Changes& changes) const;
    // A copy whose headings, normal, small, code and icon styles take the colour.
    PanelThemeData withFontColor(const Color& color) const;
    PanelThemeData lerp(const PanelThemeData& other, double t) const;

    QColor qbackground() const { return toQColor(backgroundColor); }
};

// The four panels of a theme, by level.
class PanelThemeRegistry {
public:
    PanelThemeRegistry(std::shared_ptr<PanelThemeData> level1, std::shared_ptr<PanelThemeData> level2,
                       std::shared_ptr<PanelThemeData> level3, std::shared_ptr<PanelThemeData> accent);

    const PanelThemeData& panel(PanelThemeLevel level) const { return *panels_[static_cast<size_t>(level)]; }
    std::shared_ptr<const PanelThemeData> sharedPanel(PanelThemeLevel level) const {
        return panels_[static_cast<size_t>(level)];
    }
    const PanelThemeData& level1() const { return panel(PanelThemeLevel::level1); }
    const PanelThemeData& level2() const { return panel(PanelThemeLevel::level2); }
    const PanelThemeData& level3() const { return panel(PanelThemeLevel::level3); }
    const PanelThemeData& accent() const { return panel(PanelThemeLevel::accent); }

    // A registry holding the same four panels.
    std::shared_ptr<PanelThemeRegistry> copyWith() const;
    // Panels do not fade: the registry stays as it is until the transition ends.
    std::shared_ptr<PanelThemeRegistry> lerp(const PanelThemeRegistry& other, double t) const;

private:
    friend class ThemeBuilder;
    std::shared_ptr<PanelThemeData> panels_[4];
};

}  // namespace zt
