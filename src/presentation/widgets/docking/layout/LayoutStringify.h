#pragma once

#include "presentation/widgets/docking/layout/LayoutParser.h"

namespace zt {

// Writes a docking tree as layout text in the newest version ("V1:").
namespace LayoutStringify {

// The text of a tree given as its areas in pre-order (DockingController::layoutAreas). Raises
// DockingStateError "Child does not belong to any layout." for a child in no tree.
QString stringify(const std::vector<DockingAreaPtr>& areas, const LayoutParser& parser);
// Id length, id text, flex, size, min and max of an area, joined by ";".
QString stringifyArea(const DockingArea& area, const LayoutParser& parser);
// The index numbers of a parent's children, joined by ",".
QString stringifyParent(const DockingParentArea& parent);

}  // namespace LayoutStringify

}  // namespace zt
