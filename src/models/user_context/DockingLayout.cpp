#include "models/user_context/DockingLayout.h"

namespace zt {

DockingLayout::DockingLayout() : controller(std::make_shared<DockingController>()) {}

void DockingLayout::setLayoutParser(const std::shared_ptr<DockingLayoutParser>& parser) {
    layoutParser_ = parser;
    build();
}

void DockingLayout::build() {
    if (dockingLayout.isEmpty()) {
        controller->buildFromRoot(nullptr);
        return;
    }
    if (auto parser = layoutParser()) controller->buildFromLayout(*parser, dockingLayout, *parser);
}

void DockingLayout::updateLayout() {
    if (auto parser = layoutParser()) dockingLayout = controller->stringify(*parser);
}

}  // namespace zt
