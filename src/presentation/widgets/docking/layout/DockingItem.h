#pragma once

#include <QString>

#include "presentation/widgets/docking/layout/DockingArea.h"

namespace zt {

struct DockingItemOptions {
    std::optional<DockingId> id;  // none: an automatic id
    std::optional<QString> name;  // the tab's title; none shows an empty title
    bool closable = true;
    bool isVisible = true;  // an invisible item gets no tab in a tabs area
    std::optional<bool> maximizable;
    bool maximized = false;
    DockingHandle leadingContentBuilder;  // shown in the tab before the title
    std::optional<double> flex;
    std::optional<double> size;
    std::optional<double> min;
    std::optional<double> max;
};

// The leaf of a docking tree, holding one panel.
class DockingItem final : public DockingArea, public DropArea {
public:
    static std::shared_ptr<DockingItem> create(DockingHandle content, const DockingItemOptions& options = {});

    DockingArea& area() override { return *this; }
    const DockingHandle& content() const { return content_; }
    const std::optional<QString>& name() const { return name_; }
    bool closable() const { return closable_; }
    bool isVisible() const { return isVisible_; }
    const DockingHandle& leadingContentBuilder() const { return leadingContentBuilder_; }
    // Extra tab buttons, empty at creation.
    std::vector<DockingHandle>& buttons() { return buttons_; }
    const std::vector<DockingHandle>& buttons() const { return buttons_; }

    DockingItem(DockingHandle content, const DockingItemOptions& options, PaneSettings pane);

private:
    DockingHandle content_;
    std::optional<QString> name_;
    bool closable_;
    bool isVisible_;
    DockingHandle leadingContentBuilder_;
    std::vector<DockingHandle> buttons_;
};

using DockingItemPtr = std::shared_ptr<DockingItem>;

}  // namespace zt
