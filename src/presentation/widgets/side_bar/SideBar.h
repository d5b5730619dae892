#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <memory>
#include <stdexcept>

#include "core/system/Clock.h"
#include "l10n/ThreeLanguageText.h"
#include "presentation/widgets/side_bar/SideBarController.h"
#include "presentation/widgets/side_bar/SideBarTheme.h"

class QScrollArea;
class QVBoxLayout;

namespace zt {

class SideBarItemWidget;
class SideBarOverlayWrapper;

// Raised when the side bar is first shown with no items.
class SideBarEmptyError : public std::invalid_argument {
public:
    SideBarEmptyError() : std::invalid_argument("SideBar items cannot be empty") {}
};

// The toggle at the foot of the side bar: a right arrow while collapsed, else a dashboard icon
// followed by "Collapse" in the language of its scope when the bar is expanded.
class SideBarToggleButton : public QWidget {
    Q_OBJECT
public:
    static constexpr ThreeLanguageText collapseText{"Collapse", "Réduire", "Contraer"};
    SideBarToggleButton(const SideBarTheme& theme, bool collapsed, bool barExpanded, std::function<void()> onTap,
                        QWidget* parent = nullptr);
    QString shownText() const;
    QRectF textRect() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    SideBarTheme theme_;
    bool collapsed_;
    bool barExpanded_;
    std::function<void()> onTap_;
    bool hovered_ = false;
};

// The vertical navigation strip: a header picture, the item tree, the views under the items and
// the toggle. Expanded from the breakpoint window width on unless the user collapsed it; the
// width change is animated. Every change of the controller redraws it whole.
class SideBar : public QWidget {
    Q_OBJECT
public:
    SideBar(SideBarController& controller, SideBarTheme theme, SideBarConfig config,
            std::shared_ptr<Clock> clock = nullptr, QWidget* parent = nullptr);
    ~SideBar() override;

    // Raises SideBarEmptyError when the controller has no items.
    void checkItems() const;

    bool isBarExpanded() const { return expanded_; }
    // The bar's width as the animation has it now, and the width it goes to.
    double barWidth() const { return barWidth_; }
    double targetWidth() const;
    // Ends the width animation at once.
    void finishAnimation();

    // The item views of the last redraw, top to bottom; and the group wrappers of the collapsed bar.
    QList<SideBarItemWidget*> itemViews() const;
    SideBarItemWidget* itemView(const QString& id) const;
    SideBarOverlayWrapper* overlayWrapper(const QString& id) const;
    // None when the window is narrower than the breakpoint.
    SideBarToggleButton* toggleButton() const { return toggle_; }
    QWidget* bottomArea() const { return bottomArea_; }
    // The branch drawings of the open groups, by group id.
    QWidget* hierarchyLines(const QString& groupId) const;

    const SideBarTheme& theme() const { return theme_; }
    const SideBarConfig& config() const { return config_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void buildRecursiveItems(const std::vector<SideBarItem>& items, int depth, QVBoxLayout& column);
    QWidget* buildItemWithHierarchyLines(const SideBarItem& group, int depth);
    void onItemTap(const SideBarItem& item);
    void onGroupTap(const QString& id);
    bool shouldExpand() const;
    void updateWidth(bool animate);
    void setBarWidth(double width);

    SideBarController& controller_;
    SideBarTheme theme_;
    SideBarConfig config_;
    std::shared_ptr<Clock> clock_;
    QPointer<QWidget> watchedWindow_;
    QWidget* header_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* itemsColumn_ = nullptr;
    QWidget* bottomArea_ = nullptr;
    SideBarToggleButton* toggle_ = nullptr;
    QVariantAnimation animation_;
    double barWidth_ = 0;
    bool expanded_ = true;
    bool shownOnce_ = false;
};

}  // namespace zt
