#pragma once

#include "presentation/theming/TabbedViewThemeData.h"
#include "presentation/widgets/tabbed_view/TabButton.h"

#include <QWidget>

namespace zt {

// The colours of a button control, by state.
struct TabButtonLook {
    Color normalColor, hoverColor, disabledColor;
    std::optional<BoxDecoration> normalBackground, hoverBackground, disabledBackground;
    double iconSize = 14;
    QMarginsF padding;
};

// A small icon button of a tab or of the corner. Disabled (no action, or not enabled) it draws in
// the disabled colours and reacts to nothing.
class TabButtonWidget : public QWidget {
public:
    TabButtonWidget(TabButton button, QWidget* parent);

    void setLook(const TabButtonLook& look);
    void setActive(bool active);
    bool isActive() const { return active_ && button_.onPressed != nullptr; }
    bool hovered() const { return hovered_; }
    QSizeF naturalSize() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TabButton button_;
    TabButtonLook look_;
    bool active_ = true;
    bool hovered_ = false;
    bool pressed_ = false;
};

}  // namespace zt
