#pragma once

#include <QString>
#include <vector>

namespace zt::HtmlViewScripts {

// One rule of the layout script: a font size forced on the selector's elements; headings and
// text elements also lose their top margin and keep 5 pixels below.
struct FontSizeRule {
    QString selector;
    QString size;
    bool textElement;
};
const std::vector<FontSizeRule>& fontSizes();

// Hides scrolling, fills the view and shrinks the fonts.
QString layoutScript();
// Wires every button that has a "data-action" attribute now to the host handler "ctaClicked",
// with its other "data-" attributes as properties. Runs in the view's own script world, where
// the channel to the host is.
QString actionsScript();

// The name the host object has in the channel.
inline constexpr const char* hostObjectName = "ztHost";

}  // namespace zt::HtmlViewScripts
