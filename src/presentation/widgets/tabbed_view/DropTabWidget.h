#pragma once

#include "presentation/widgets/tabbed_view/DragController.h"
#include "presentation/widgets/tabbed_view/TabData.h"
#include "presentation/widgets/tabbed_view/tabs_area/BoxConstraints.h"

#include <QWidget>

namespace zt {

class TabbedView;

// A drop target of the tabs area: a tab (dropping before it) or the corner (appending). While a
// dragged tab hovers it, it shows the preview of that tab in place of its own content.
class DropTabWidget : public QWidget, public DropTarget, public LayoutChild {
public:
    DropTabWidget(TabbedView* view, QWidget* parent);

    int dropIndex = 0;
    bool willAccept() const { return willAccept_; }
    bool showPreview() const { return showPreview_ && draggedTab_; }
    const TabDataPtr& draggedTab() const { return draggedTab_; }
    void clearPreview();

    bool dragEntered(const DragEvent& event) override;
    void dragMoved(const DragEvent& event) override;
    void dragLeft() override;
    bool dropped(const DragEvent& event) override;

protected:
    // Whether this target takes drags now (the dragged tab itself does not).
    virtual bool acceptsDrops() const { return true; }
    virtual void previewChanged();
    QSizeF previewSize() const;
    QSizeF previewNaturalSize() const;
    void paintPreview(QPainter& painter) const;

    TabbedView* view_;

private:
    bool willAccept_ = false;
    double heldWidth_ = 0;  // the target's width when its preview began
    bool showPreview_ = false;
    TabDataPtr draggedTab_;
};

}  // namespace zt
