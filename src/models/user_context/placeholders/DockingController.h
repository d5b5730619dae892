#pragma once

#include <QString>
#include <memory>

namespace zt {

// An area of a docking layout (a panel, a tab group or a split); built by the workspace layout.
class DockingArea;

// Builds the panels of a docking layout from their saved identifiers and names them when the
// layout is written as text: the charting section's view.
class DockingLayoutParser {
public:
    virtual ~DockingLayoutParser() = default;
};

// The live panel tree of a docking layout. This base keeps the tree as the layout text it was
// built from; the workspace layout builds real areas in its override.
class DockingController {
public:
    virtual ~DockingController() = default;

    // Disposes the current areas and installs the root; none gives an empty layout.
    virtual void buildFromRoot(std::shared_ptr<DockingArea> root);
    // Disposes the current areas and builds the tree from layout text, the area builder making
    // each panel and tab group from its saved identifier.
    virtual void buildFromLayout(DockingLayoutParser& areaBuilder, const QString& layout,
                                 DockingLayoutParser& layoutParser);
    // The current tree as layout text, the panels named by the layout parser.
    virtual QString stringify(DockingLayoutParser& layoutParser) const;

    // The root area; none for an empty layout.
    const std::shared_ptr<DockingArea>& root() const { return root_; }

protected:
    std::shared_ptr<DockingArea> root_;
    QString layout_;
};

}  // namespace zt
