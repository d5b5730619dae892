#pragma once

#include <map>

#include "presentation/widgets/docking/layout/LayoutParser.h"

namespace zt {

// What a layout text says of one area, read before any area is built.
struct AreaConfig {
    DockingAreaKind kind = DockingAreaKind::item;
    QString idText;
    PaneValues pane;
    bool maximized = false;    // items and tabs areas
    int selectedIndex = 0;     // tabs areas
    std::vector<int> children;  // tabs areas, rows and columns: the children's index numbers
};

// Reads layout text into a docking tree. The text is outside input: besides the format's own
// rules every child number must be greater than its parent's and named once, and a text holds
// at most maxAreas areas, maxTextLength characters and a depth of maxDepth. Every failure is a
// DockingStateError; a text of every version ever written reads.
namespace LayoutFactory {

inline constexpr int maxAreas = 10000;
inline constexpr qsizetype maxTextLength = 1024 * 1024;
inline constexpr int maxDepth = 64;

// The root of the tree the text describes, its areas made by the builder; none for a text of
// no areas.
DockingAreaPtr buildRoot(AreaBuilder& builder, const QString& text, const LayoutParser& parser);
// The records of a text in the "V1:" format after its version mark, keyed by index.
std::vector<AreaConfig> readV1(QStringView rest);
// The record with this index, else "Area index not found: " and the index.
const AreaConfig& getArea(const std::vector<AreaConfig>& records, int index);

}  // namespace LayoutFactory

}  // namespace zt
