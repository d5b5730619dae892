#pragma once

#include <memory>
#include <qcoro/qcorotask.h>
#include <vector>

#include "core/stream/BroadcastStream.h"
#include "models/addin/ToolsNodeDefinition.h"
#include "models/addin/drawing/DrawingCommand.h"
#include "models/user_context/RepositoryEvent.h"
#include "presentation/theming/ThemedWidget.h"

class QVBoxLayout;

namespace zt {

class AddInsRepository;
class ClickableItem;
class ClickableItemToggleGroup;
class DialogHostPort;
class DrawingCommandService;
class FeaturesTourService;

// What the tools panel works with.
struct ToolsPanelServices {
    // The repository's event stream: the panel follows activeCommandChanged.
    BroadcastStream<RepositoryEvent>* repositoryEvents = nullptr;
    // The tool tree of the add-ins.
    const AddInsRepository* addIns = nullptr;
    // The active tool.
    DrawingCommandService* drawingCommands = nullptr;
    // Where the delete-all question and the tools' dialogs open; none: the panel's own window.
    DialogHostPort* dialogs = nullptr;
    // The palette is the target of the tour step charting_tooling when given.
    FeaturesTourService* tour = nullptr;
};

// The drawing-tool palette of the charting section (the docking item "tools"): one button per
// entry of the add-ins' tool tree, in runs that wrap to the panel's width, with a divider
// between runs. The button of the active tool shows pressed; pressing a tool makes a new
// command of it the active one. A command list opens a menu of its tools, which never show
// pressed.
class SidePanel : public ThemedWidget {
    Q_OBJECT
public:
    explicit SidePanel(ToolsPanelServices services, QWidget* parent = nullptr);
    ~SidePanel() override;

    // Runs a tool: asks first for the delete-all tool ("No" makes it the pointer), shows the
    // tool's dialog when it has one, then activates a new command of it.
    QCoro::Task<> onExecuteCommand(DrawingCommandFactoryPtr factory);

    // Draws the palette again from the tree and the active tool.
    void redraw();

    const std::shared_ptr<ClickableItemToggleGroup>& toggleGroup() const { return toggleGroup_; }
    // The tool buttons, in index order; the list buttons; the dividers.
    const std::vector<ClickableItem*>& toolButtons() const { return toolButtons_; }
    const std::vector<ClickableItem*>& listButtons() const { return listButtons_; }
    const std::vector<QWidget*>& dividers() const { return dividers_; }
    // The rows of buttons, one per run.
    const std::vector<QWidget*>& runs() const { return runs_; }

    static constexpr double iconSize = 20;
    static constexpr int buttonSpacing = 4;

protected:
    void paintEvent(QPaintEvent* event) override;
    void appearanceChanged() override;

private:
    QWidget* buildToolsContent();
    void buildNode(const ToolsNodeDefinition& root, QVBoxLayout* column);
    ClickableItem* buildCommandNode(const ToolsNodeDefinition& node, const DrawingCommandPtr& active, int index);
    ClickableItem* buildCommandListNode(const ToolsNodeDefinition& node);
    DialogHostPort& dialogs();

    ToolsPanelServices services_;
    std::unique_ptr<DialogHostPort> ownDialogs_;
    StreamSubscription subscription_;
    std::shared_ptr<ClickableItemToggleGroup> toggleGroup_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    std::vector<ClickableItem*> toolButtons_;
    std::vector<ClickableItem*> listButtons_;
    std::vector<QWidget*> dividers_;
    std::vector<QWidget*> runs_;
};

// The "tools" item of the charting section: the tools panel.
QWidget* buildToolsDockingPanel(const ToolsPanelServices& services, QWidget* parent = nullptr);

}  // namespace zt
