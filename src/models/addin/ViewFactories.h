#pragma once

class QWidget;

namespace zt {

// The views a drawing tool hands to the panels that show it. The tools fill these with their
// own views; the panels build them when they need them and own what they build.

// A tool's own edition panel, shown by the drawing properties panel in place of the generic
// property editors.
class EditionPanelFactory {
public:
    virtual ~EditionPanelFactory() = default;
    virtual QWidget* build(QWidget* parent) const = 0;
};

// The dialog a tool shows before it becomes active (the icon tool's chooser); the tool side bar
// shows it and waits for it to close.
class DialogBuilder {
public:
    virtual ~DialogBuilder() = default;
    virtual QWidget* build(QWidget* parent) const = 0;
};

}  // namespace zt
