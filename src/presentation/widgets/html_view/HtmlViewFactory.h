#pragma once

#include "presentation/widgets/html_view/HtmlView.h"

namespace zt {

// The HTML view of the link (empty: an empty view), calling onAction for each action button the
// user clicks.
HtmlView* createHtmlView(HtmlViewActionHandler onAction, const QString& link, HtmlViewOptions options = {},
                         QWidget* parent = nullptr);

}  // namespace zt
