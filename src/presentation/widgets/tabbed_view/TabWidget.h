#pragma once

#include "presentation/widgets/tabbed_view/DropTabWidget.h"
#include "presentation/widgets/tabbed_view/TabButtonWidget.h"
#include "presentation/widgets/tabbed_view/tabs_area/FlowLayout.h"

#include <QPointer>
#include <memory>
#include <vector>

namespace zt {

// One tab: drag icon, leading view, title, a 5 wide space, its buttons and the close button in a
// flow row, inside the status theme's frame. A click selects it; pressing and moving drags it.
class TabWidget : public DropTabWidget {
public:
    TabWidget(TabbedView* view, TabDataPtr tab, QWidget* parent);
    ~TabWidget() override;

    const TabDataPtr& tab() const { return tab_; }
    int index() const { return tab_->index; }
    TabStatus status() const;
    // Makes the parts anew for the theme and the status.
    void sync();
    QSizeF layout(const BoxConstraints& constraints) override;
    // Places the child views as the last layout found them.
    void applyLayout();
    const std::vector<TabButtonWidget*>& buttons() const { return buttonWidgets_; }
    // Where the title was placed, in the tab's coordinates; empty when hidden.
    QRectF titleRect() const;
    // The width that shows every part whole, the title unelided (0 before the first sync).
    double naturalWidth() const;

protected:
    bool acceptsDrops() const override;
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Part;
    struct Frame {
        QMarginsF margin, padding;
        BoxDecoration decoration;
    };
    Frame frame() const;
    void clearParts();

    TabDataPtr tab_;
    std::vector<std::unique_ptr<Part>> parts_;
    std::vector<TabButtonWidget*> buttonWidgets_;
    QPointer<QWidget> leading_;
    FlowLayout flow_;
    DragGesture gesture_;
    TabStatus builtStatus_ = TabStatus::normal;
    bool showsPreview_ = false;
};

}  // namespace zt
