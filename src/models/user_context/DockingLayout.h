#pragma once

#include <QString>
#include <memory>

#include "models/user_context/placeholders/DockingController.h"

namespace zt {

// The live docking state of the charting section; only its layout text is stored. Until the
// section's view gives it a layout parser, a stored layout cannot be built.
class DockingLayout {
public:
    // An empty layout text and a new controller.
    DockingLayout();

    std::shared_ptr<DockingController> controller;
    QString dockingLayout;  // the saved layout text; "" when none is saved

    // The parser is held weakly: a view that is gone leaves the layout without parser.
    std::shared_ptr<DockingLayoutParser> layoutParser() const { return layoutParser_.lock(); }
    // Stores the parser, then build().
    void setLayoutParser(const std::shared_ptr<DockingLayoutParser>& parser);

    // A non-empty text with a parser: the controller is rebuilt from the text. A non-empty text
    // without a parser: nothing. An empty text: the controller is emptied.
    void build();
    // With a parser, the layout text becomes the controller's current tree; else nothing.
    void updateLayout();
    bool isLoaded() const { return !dockingLayout.isEmpty(); }

private:
    std::weak_ptr<DockingLayoutParser> layoutParser_;
};

}  // namespace zt
