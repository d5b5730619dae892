/*
 * Builds a tab from its options, giving it two fresh random UUIDs and taking the value, text,
 * builder and buttons by move.
 */
#include "presentation/widgets/tabbed_view/TabData.h"

#include <cmath>

namespace zt {

TabData::TabData(Options o)
    : tabKey(QUuid::createUuid()),
      key(QUuid::createUuid()),
      value(std::move(o.value)),
      text(std::move(o.text)),
      content(o.content),
      dragIcon(o.dragIcon),
      leadingContentBuilder(std::move(o.leadingContentBuilder)),
      buttons(std::move(o.buttons)),
      closable(o.closable) {
    setDragIconSize(o.dragIconSize);
}

void TabData::setDragIconSize(double size) { dragIconSize_ = std::isnan(size) || size < 6 ? 6 : size; }

}  // namespace zt
