#include "presentation/widgets/html_view/HtmlViewFactory.h"

namespace zt {

// Makes a new HtmlView from the given handler, link, options and parent.
HtmlView* createHtmlView(HtmlViewActionHandler onAction, const QString& link, HtmlViewOptions options,
                         QWidget* parent) {
    return new HtmlView(std::move(onAction), link, std::move(options), parent);
}

}  // namespace zt
