/*
 * Tree building and layout text go through whichever view is attached; while no view is attached,
 * building does nothing and no text is written.
 */
#include "presentation/widgets/docking/DockingLayoutHolder.h"

namespace zt {

void DockingLayoutHolder::attach(AreaBuilder& builder, const LayoutParser& parser) {
    builder_ = &builder;
    parser_ = &parser;
}

void DockingLayoutHolder::detach() {
    builder_ = nullptr;
    parser_ = nullptr;
}

void DockingLayoutHolder::buildTree(const QString& layout) {
    if (builder_) controller_.buildFromLayout(*builder_, layout, *parser_);
}

std::optional<QString> DockingLayoutHolder::treeText() const {
    if (!parser_) return std::nullopt;
    return controller_.stringify(*parser_);
}

std::shared_ptr<DockingLayoutHolder> DockingLayoutHolders::holderFor(const QString& sectionId) {
    auto& holder = holders_[sectionId];
    // The first request for an id makes the holder and later requests share it; every holder takes
    // the table's id source.
    if (!holder) holder = std::make_shared<DockingLayoutHolder>(ids_);
    return holder;
}

}  // namespace zt
