#pragma once

#include <QString>

#include "presentation/widgets/docking/layout/DockingSplit.h"
#include "presentation/widgets/docking/layout/DockingTabs.h"

namespace zt {

// Turns area ids into the texts the layout text holds, and back.
class LayoutParser {
public:
    virtual ~LayoutParser() = default;
    virtual QString idToString(const DockingId& id) const = 0;
    // None: the area gets a new automatic id.
    virtual std::optional<DockingId> stringToId(const QString& text) const = 0;
};

// The usual parser: an id's text form; the empty text gives no id, any other text is the id.
class LayoutParserMixin : public virtual LayoutParser {
public:
    QString idToString(const DockingId& id) const override { return id.toString(); }
    std::optional<DockingId> stringToId(const QString& text) const override {
        if (text.isEmpty()) return std::nullopt;
        return DockingId(text);
    }
};

// What the layout text gives of one area besides its kind and children.
struct AreaValues {
    std::optional<DockingId> id;
    PaneValues pane;
};

// The host's factory of areas, called while a layout text is read.
class AreaBuilder {
public:
    virtual ~AreaBuilder() = default;
    // The item, with its panel, for this id.
    virtual DockingItemPtr buildDockingItem(const AreaValues& values, bool maximized) = 0;
    virtual DockingTabsPtr buildDockingTabs(std::vector<DockingItemPtr> children, const AreaValues& values,
                                            bool maximized, int selectedIndex) = 0;
    virtual DockingAreaPtr buildDockingRow(const std::vector<DockingAreaPtr>& children, const AreaValues& values) = 0;
    virtual DockingAreaPtr buildDockingColumn(const std::vector<DockingAreaPtr>& children, const AreaValues& values) = 0;
};

// Areas made from exactly the values read; items hold no panel.
class AreaBuilderMixin : public virtual AreaBuilder {
public:
    DockingItemPtr buildDockingItem(const AreaValues& values, bool maximized) override;
    DockingTabsPtr buildDockingTabs(std::vector<DockingItemPtr> children, const AreaValues& values, bool maximized,
                                    int selectedIndex) override;
    DockingAreaPtr buildDockingRow(const std::vector<DockingAreaPtr>& children, const AreaValues& values) override;
    DockingAreaPtr buildDockingColumn(const std::vector<DockingAreaPtr>& children, const AreaValues& values) override;
};

}  // namespace zt
