#pragma once

#include "presentation/theming/LocalizedText.h"
#include "presentation/widgets/clickable_item/ClickableItemGroups.h"

#include <QBoxLayout>
#include <QWidget>
#include <memory>
#include <vector>

namespace zt {

class ClickableItem;

struct TabPanelItem {
    LocalizedText title;
    QWidget* content = nullptr;
};

// A strip of toggled tab buttons over the content of the chosen tab. The toggle group lives as
// long as the panel, so the chosen tab survives rebuilds.
class TabPanel : public QWidget {
    Q_OBJECT
public:
    explicit TabPanel(std::vector<TabPanelItem> tabs, QWidget* parent = nullptr);

    // Replaces the tabs and rebuilds; the toggled index is kept.
    void setTabs(std::vector<TabPanelItem> tabs);
    void rebuild();

    const std::shared_ptr<ClickableItemToggleGroup>& toggleGroup() const { return toggleGroup_; }
    const std::vector<ClickableItem*>& buttons() const { return buttons_; }
    // The tab whose content shows: the toggled one, or the first when the index is outside.
    int shownIndex() const;
    QWidget* shownContent() const;

private:
    std::vector<TabPanelItem> tabs_;
    std::shared_ptr<ClickableItemToggleGroup> toggleGroup_;
    std::vector<ClickableItem*> buttons_;
    QWidget* strip_;
    QHBoxLayout* stripLayout_;
    QVBoxLayout* contentLayout_;
};

}  // namespace zt
