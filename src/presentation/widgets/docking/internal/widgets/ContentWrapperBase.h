#pragma once

#include <QPointer>
#include <QWidget>
#include <array>

#include "presentation/widgets/docking/internal/widgets/DropAnchorBaseWidget.h"

namespace zt {

// The content of a tab with four invisible drop bands over it (left, right, top, bottom, as
// dropBandRect places them). The content fills the wrapper and stays usable under the bands.
class ContentWrapperBase : public QWidget {
public:
    // The content belongs to whoever made it: it is let go, not deleted.
    ~ContentWrapperBase() override;
    QWidget* content() const { return content_; }
    // The band under a point of the wrapper, or none.
    DropAnchorBaseWidget* anchorAt(const QPoint& point) const;
    const std::array<DropAnchorBaseWidget*, 4>& anchors() const { return anchors_; }

protected:
    ContentWrapperBase(QWidget* content, QWidget* parent);
    // Called once by the subclass with one band per position.
    template <typename MakeAnchor>
    void makeAnchors(MakeAnchor&& make) {
        constexpr std::array<DropPosition, 4> positions{DropPosition::left, DropPosition::right, DropPosition::top, DropPosition::bottom};
        for (size_t i = 0; i < positions.size(); ++i) anchors_[i] = make(positions[i]);
        placeAnchors();
    }
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeAnchors();
    QPointer<QWidget> content_;
    std::array<DropAnchorBaseWidget*, 4> anchors_{};
};

// The content of an item's tab; its bands refuse the item itself.
class ItemContentWrapper final : public ContentWrapperBase {
public:
    ItemContentWrapper(DockingController& controller, DockingItemPtr item, DockingTabsPtr loneTabs, DropPositionCallback callback,
                       QWidget* content, QWidget* parent = nullptr);
    // The same panel's item in a tree rebuilt since.
    void setTarget(const DockingItemPtr& item, const DockingTabsPtr& loneTabs);
};

// The content of a tab of a tabs area; its bands drop onto the tabs area.
class TabsContentWrapper final : public ContentWrapperBase {
public:
    TabsContentWrapper(DockingController& controller, DockingTabsPtr tabs, DropPositionCallback callback, QWidget* content,
                       QWidget* parent = nullptr);
    // The same tabs area in a tree rebuilt since.
    void setTabs(const DockingTabsPtr& tabs);
};

}  // namespace zt
