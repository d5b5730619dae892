#pragma once

#include <QAbstractButton>
#include <QRectF>
#include <QWidget>
#include <functional>

#include "presentation/widgets/side_bar/SideBarItem.h"
#include "presentation/widgets/side_bar/SideBarTheme.h"

namespace zt {

// A small action button of the side bar: its icon at 16 in the given colour at 70 %, in a touch
// area of 24 by 24; a press runs only its own action.
class SideBarActionButton : public QAbstractButton {
    Q_OBJECT
public:
    SideBarActionButton(IconData icon, QColor color, std::function<void()> action, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    IconData icon_;
    QColor color_;
};

// The view of one side bar item: at depth 0 in the top-level style, deeper in the child style,
// indented by 16 per level. Expanded it shows the icon, the label and the item's buttons; collapsed
// only the icon, or the label's first letter when the item has no icon.
class SideBarItemWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        SideBarItem item{};
        bool selected = false;
        bool barExpanded = true;
        bool itemExpanded = false;
        int depth = 0;
        SideBarInsets padding{};
        SideBarTheme theme{};
        std::function<void()> onTap{};
    };

    explicit SideBarItemWidget(Options options, QWidget* parent = nullptr);

    static constexpr double iconGap = 12;
    static constexpr double buttonGap = 4;
    static constexpr double arrowSize = 16;

    const SideBarItem& item() const { return options_.item; }
    bool isSelected() const { return options_.selected; }
    const SideBarItemStyle& style() const;
    // Where the parts are drawn, in the widget's coordinates; empty when not shown.
    QRectF plateRect() const;
    QRectF iconRect() const { return iconRect_; }
    QRectF labelRect() const { return labelRect_; }
    QRectF arrowRect() const { return arrowRect_; }
    // The text drawn: the label (cut with an ellipsis), or the collapsed bar's first letter.
    QString shownText() const;
    // The font of the label: the style's; a child's label too long for its room at that size is
    // drawn up to childShrink pixels smaller when that makes it whole.
    static constexpr int childShrink = 2;
    QFont labelFont() const;
    SideBarActionButton* addButton() const { return add_; }
    SideBarActionButton* editButton() const { return edit_; }
    SideBarActionButton* deleteButton() const { return delete_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double outerTop() const;
    double outerLeft() const;
    void layoutParts();

    Options options_;
    SideBarActionButton* add_ = nullptr;
    SideBarActionButton* edit_ = nullptr;
    SideBarActionButton* delete_ = nullptr;
    QRectF iconRect_;
    QRectF labelRect_;
    QRectF arrowRect_;
    bool hovered_ = false;
    bool pressed_ = false;
};

}  // namespace zt
