/*
 * Computes hashes for the tabbed view theme records and builds two preset themes. Each record's
 * hash XORs the hashes of its fields. The tabbedHash overloads reduce colours, margins, border
 * sides, box decorations, text styles and optionals to one value each, shifting some parts so
 * that, for example, equal left and top margins do not simply cancel. getTabThemeFor picks a tab's
 * status look, and the Classic and Dark builders fill a default-constructed record field by field.
 */
#include "presentation/theming/TabbedViewThemeData.h"

#include <functional>

namespace zt {

namespace {

QMarginsF tabbedThemeAll(double v) { return {v, v, v, v}; }

// Field hashes, combined with exclusive-or.
std::size_t tabbedHash(double v) { return std::hash<double>{}(v); }
// Both the ARGB value and the alpha component are folded in.
std::size_t tabbedHash(const Color& c) { return std::hash<uint32_t>{}(toArgb(c)) ^ tabbedHash(c.a); }
std::size_t tabbedHash(const QMarginsF& m) {
    return tabbedHash(m.left()) ^ (tabbedHash(m.top()) << 1) ^ (tabbedHash(m.right()) << 2) ^
           (tabbedHash(m.bottom()) << 3);
}
std::size_t tabbedHash(const BorderSide& s) {
    return tabbedHash(s.color) ^ tabbedHash(s.width) ^ std::hash<int>{}(int(s.style));
}
std::size_t tabbedHash(const BoxDecoration& d) {
    const BorderRadius& r = d.radius;
    return tabbedHash(d.color) ^ tabbedHash(r.topLeft) ^ tabbedHash(r.topRight) ^ tabbedHash(r.bottomRight) ^
           tabbedHash(r.bottomLeft) ^ tabbedHash(d.border.top) ^ (tabbedHash(d.border.right) << 1) ^
           (tabbedHash(d.border.bottom) << 2) ^ (tabbedHash(d.border.left) << 3);
}
std::size_t tabbedHash(const TextStyle& t) {
    // An unset weight hashes as -1.
    return std::hash<QString>{}(t.family) ^ tabbedHash(t.size) ^ std::hash<int>{}(t.weight.value_or(-1)) ^
           tabbedHash(t.color) ^ tabbedHash(t.lineHeight);
}
template <typename T>
std::size_t tabbedHash(const std::optional<T>& v) {
    // An empty optional hashes to a fixed constant rather than to zero, so it does not vanish from
    // the XOR.
    return v ? tabbedHash(*v) : 0x51ED27u;
}

BorderSide tabbedBlackLine() { return {colorFromArgb(0xFF000000), 1, BorderStyle::solid}; }

}  // namespace

QMarginsF Border::widths() const {
    // Sides that are not drawn contribute zero width, whatever width they store.
    auto w = [](const BorderSide& s) { return s.isDrawn() ? s.width : 0.0; };
    return {w(left), w(top), w(right), w(bottom)};
}

std::size_t TabStatusThemeData::hash() const {
    return tabbedHash(padding) ^ tabbedHash(margin) ^ tabbedHash(decoration) ^ tabbedHash(fontColor) ^
           tabbedHash(normalButtonColor) ^ tabbedHash(normalButtonBackground) ^ tabbedHash(hoverButtonBackground) ^
           tabbedHash(disabledButtonBackground);
}

std::size_t TabThemeData::hash() const {
    return tabbedHash(padding) ^ tabbedHash(margin) ^ tabbedHash(decoration) ^ tabbedHash(textStyle) ^
           tabbedHash(buttonIconSize) ^ tabbedHash(normalButtonColor) ^ tabbedHash(hoverButtonColor) ^
           tabbedHash(disabledButtonColor) ^ tabbedHash(hoverButtonBackground) ^ tabbedHash(textToButtonsGap) ^
           tabbedHash(buttonPadding) ^ selectedStatus.hash() ^ highlightedStatus.hash() ^
           std::hash<QString>{}(closeIconName);
}

std::size_t TabsAreaThemeData::hash() const {
    return tabbedHash(color) ^ tabbedHash(tabsGap) ^ tabbedHash(minimalFinalGap) ^ tabbedHash(gapBottomBorder) ^
           std::hash<int>{}(int(equalHeights)) ^ tabbedHash(buttonIconSize) ^ tabbedHash(normalButtonColor) ^
           tabbedHash(hoverButtonColor) ^ tabbedHash(disabledButtonColor) ^ tabbedHash(hoverButtonBackground) ^
           tabbedHash(buttonPadding);
}

std::size_t ContentAreaThemeData::hash() const { return tabbedHash(decoration) ^ tabbedHash(padding); }

std::size_t TabbedViewMenuThemeData::hash() const {
    return tabbedHash(textStyle) ^ tabbedHash(color) ^ tabbedHash(borderColor) ^ tabbedHash(borderWidth) ^
           tabbedHash(hoverColor) ^ tabbedHash(dividerColor) ^ tabbedHash(dividerThickness) ^
           tabbedHash(menuItemPadding);
}

std::size_t TabbedViewThemeData::hash() const {
    // The data-level normalStatus counts as well as the tab's own selected and highlighted looks.
    return tabsArea.hash() ^ tab.hash() ^ contentArea.hash() ^ menu.hash() ^ normalStatus.hash();
}

const TabStatusThemeData& TabbedViewThemeData::getTabThemeFor(TabStatus status) const {
    // Selected and highlighted tabs read their looks from the tab record, while a normal tab falls
    // through to the data-level normalStatus, as does any other enum value.
    switch (status) {
    case TabStatus::selected: return tab.selectedStatus;
    case TabStatus::highlighted: return tab.highlightedStatus;
    case TabStatus::normal: break;
    }
    return normalStatus;
}

TabbedViewThemeData ClassicTheme::build() {
    const Color grey50 = colorFromArgb(0xFFFAFAFA), grey300 = colorFromArgb(0xFFE0E0E0),
                grey400 = colorFromArgb(0xFFBDBDBD), grey900 = colorFromArgb(0xFF212121);
    // All classic borders share this one solid side of width 1.
    const BorderSide line = tabbedBlackLine();
    TabbedViewThemeData data;

    TabsAreaThemeData& area = data.tabsArea;
    // The gap between tabs is negative here, unlike the Dark preset's 4.
    area.tabsGap = -1;
    area.gapBottomBorder = line;
    area.equalHeights = EqualHeights::none;
    area.normalButtonColor = grey900;
    area.hoverButtonColor = grey900;
    area.disabledButtonColor = grey400;
    // A decoration with only a fill colour, leaving radius and border at their defaults.
    area.hoverButtonBackground = {grey300, {}, {}};

    TabThemeData& tab = data.tab;
    tab.padding = QMarginsF(6, 3, 3, 3);
    tab.decoration = {grey50, {}, Border::all(line)};
    // Text of size 13 with no weight set, colour grey900 and line height 1.
    tab.textStyle = TextStyle{QString(), 13, std::nullopt, grey900, 1.0};
    tab.normalButtonColor = grey900;
    tab.hoverButtonColor = grey900;
    tab.disabledButtonColor = grey400;
    tab.hoverButtonBackground = {grey300, {}, {}};
    tab.selectedStatus.decoration = BoxDecoration{grey50, {}, Border{line, line, BorderSide::none(), line}};
    // The selected tab keeps the same left, top and right padding but gets 8 at the bottom instead
    // of 3.
    tab.selectedStatus.padding = QMarginsF(6, 3, 3, 8);
    tab.highlightedStatus.decoration = BoxDecoration{grey300, {}, Border::all(line)};

    // The content area sits flush, with no padding.
    data.contentArea.decoration = {grey50, {}, Border{BorderSide::none(), line, line, line}};
    data.contentArea.padding = QMarginsF();

    TabbedViewMenuThemeData& menu = data.menu;
    // The menu copies the tab's text style as it stands at this point.
    menu.textStyle = tab.textStyle;
    menu.color = grey50;
    menu.borderColor = grey900;
    menu.hoverColor = grey300;
    menu.dividerColor = grey400;
    menu.menuItemPadding = tabbedThemeAll(8);
    return data;
}

// Dark preset colours come from shades of s, read by index from 100 to 900, and both its tab text
// and its menu text take fontSize.
TabbedViewThemeData DarkTheme::build(const MaterialColor& s, double fontSize) {
    TabbedViewThemeData data;

    TabsAreaThemeData& area = data.tabsArea;
    area.tabsGap = 4;
    area.equalHeights = EqualHeights::all;
    area.normalButtonColor = s[100];
    area.hoverButtonColor = s[100];
    area.disabledButtonColor = s[600];
    area.hoverButtonBackground = {s[700], {}, {}};

    TabThemeData& tab = data.tab;
    tab.padding = QMarginsF(6, 3, 3, 3);
    // Unselected tabs get a bottom margin of 3, which the selected look clears to zero.
    tab.margin = QMarginsF(0, 0, 0, 3);
    tab.decoration = {s[900], {}, {}};
    tab.textStyle = TextStyle{QString(), fontSize, std::nullopt, s[100], 1.0};
    tab.normalButtonColor = s[100];
    tab.hoverButtonColor = s[100];
    tab.disabledButtonColor = s[600];
    tab.hoverButtonBackground = {s[700], {}, {}};
    // The selected tab is marked by a solid border of width 3 on one side only, in the same shade
    // as its own background.
    const BorderSide bottomLine{s[800], 3, BorderStyle::solid};
    tab.selectedStatus.decoration =
        BoxDecoration{s[800], {}, Border{BorderSide::none(), BorderSide::none(), bottomLine, BorderSide::none()}};
    tab.selectedStatus.margin = QMarginsF();
    tab.highlightedStatus.decoration = BoxDecoration{s[700], {}, {}};

    // The content area fills with shade 800 and is padded 8 on every side.
    data.contentArea = {{s[800], {}, {}}, tabbedThemeAll(8)};

    TabbedViewMenuThemeData& menu = data.menu;
    menu.textStyle = TextStyle{QString(), fontSize, std::nullopt, s[100], 1.0};
    menu.color = s[800];
    menu.borderColor = s[700];
    menu.hoverColor = s[500];
    menu.dividerColor = s[700];
    menu.menuItemPadding = tabbedThemeAll(8);
    return data;
}

}  // namespace zt
