/*
 * Wraps a tab's content with four drop bands. The base takes the content in as its child and keeps
 * it filling the wrapper, and on each resize it lays the bands over it. The subclasses make the
 * bands for an item or a tabs area and point them at the matching area after the tree is rebuilt.
 */
#include "presentation/widgets/docking/internal/widgets/ContentWrapperBase.h"

namespace zt {

ContentWrapperBase::ContentWrapperBase(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
    if (content_) {
        content_->setParent(this);
        content_->show();
    }
}

ContentWrapperBase::~ContentWrapperBase() {
    // The content is let go only if it is still this wrapper's child; content already moved under
    // another parent stays there.
    if (content_ && content_->parentWidget() == this) {
        content_->hide();
        content_->setParent(nullptr);
    }
}

DropAnchorBaseWidget* ContentWrapperBase::anchorAt(const QPoint& point) const {
    // Bands are checked in left, right, top, bottom order, so where two overlap the earlier one
    // wins.
    for (DropAnchorBaseWidget* anchor : anchors_)
        if (anchor && anchor->geometry().contains(point)) return anchor;
    return nullptr;
}

void ContentWrapperBase::placeAnchors() {
    if (content_) content_->setGeometry(rect());
    for (DropAnchorBaseWidget* anchor : anchors_) {
        if (!anchor) continue;
        anchor->setGeometry(dropBandRect(anchor->position(), size()));
        // Raised on every placement so the bands stay above the content.
        anchor->raise();
    }
}

void ContentWrapperBase::resizeEvent(QResizeEvent*) { placeAnchors(); }

ItemContentWrapper::ItemContentWrapper(DockingController& controller, DockingItemPtr item, DockingTabsPtr loneTabs,
                                       DropPositionCallback callback, QWidget* content, QWidget* parent)
    : ContentWrapperBase(content, parent) {
    makeAnchors([&](DropPosition position) {
        return new ItemDropAnchorWidget(controller, item, loneTabs, position, callback, this);
    });
}

void ItemContentWrapper::setTarget(const DockingItemPtr& item, const DockingTabsPtr& loneTabs) {
    // The cast holds because the constructor makes every band of this wrapper as an item band.
    for (DropAnchorBaseWidget* anchor : anchors()) static_cast<ItemDropAnchorWidget*>(anchor)->setTarget(item, loneTabs);
}

TabsContentWrapper::TabsContentWrapper(DockingController& controller, DockingTabsPtr tabs, DropPositionCallback callback,
                                       QWidget* content, QWidget* parent)
    : ContentWrapperBase(content, parent) {
    makeAnchors([&](DropPosition position) { return new TabsDropAnchorWidget(controller, tabs, position, callback, this); });
}

}  // namespace zt

namespace zt {

void TabsContentWrapper::setTabs(const DockingTabsPtr& tabs) {
    for (DropAnchorBaseWidget* anchor : anchors()) static_cast<TabsDropAnchorWidget*>(anchor)->setTabs(tabs);
}

}  // namespace zt
