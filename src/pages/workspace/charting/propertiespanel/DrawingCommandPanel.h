#pragma once

#include <QPointer>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

#include "core/stream/BroadcastStream.h"
#include "models/addin/drawing/DrawingCommand.h"
#include "models/addin/dynamic/DynamicObjectTemplate.h"
#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/clickable_item/DropdownMenu.h"
#include "presentation/widgets/tradingwidget/drawing_toolbar/DrawingToolbar.h"

class QVBoxLayout;

namespace zt {

class ClickableItem;
class DisableWidget;
class TabPanel;

// What the drawing panel works with: the repository's event stream, the charting section (its
// templates and, at creation, its current chart's selection), the commands ("delete_drawing")
// and where dialogs open. The same as the drawing toolbar's.
using DrawingCommandPanelServices = DrawingToolbarServices;

// The panel of the selected drawing (the docking item "properties"). With exactly one drawing
// selected it shows a toolbar (delete, lock, visibility, templates) over the drawing's editors:
// the tool's own edition panel under "Edition", or the property editors of the groups "style"
// and "settings" under "Style" and "Settings". A locked drawing's editors are greyed and take
// no input; the toolbar stays usable. Otherwise the panel is empty.
class DrawingCommandPanel : public ThemedWidget {
    Q_OBJECT
public:
    explicit DrawingCommandPanel(DrawingCommandPanelServices services, QWidget* parent = nullptr);
    ~DrawingCommandPanel() override;

    const std::optional<std::vector<DrawingCommandPtr>>& selection() const { return selection_; }
    // The drawing shown: the selection's only drawing; none otherwise.
    DrawingCommandPtr drawing() const;

    // The parts of the last drawing pass; none while no drawing shows.
    QWidget* toolbar() const { return toolbar_; }
    ClickableItem* deleteButton() const { return deleteButton_; }
    ClickableItem* lockButton() const { return lockButton_; }
    ClickableItem* visibilityButton() const { return visibilityButton_; }
    ClickableItem* templateButton() const { return templateButton_; }
    DisableWidget* lockWrapper() const { return lockWrapper_; }
    // The drawing's tabs; none when it has none.
    TabPanel* tabs() const { return tabs_; }

    void redraw();

    // What the toolbar does.
    void deleteDrawing();
    void swapLock();
    void swapVisibility();
    std::vector<DropdownMenuItem> templateEntries();
    void selectTemplate(const QVariant& value);
    QCoro::Task<> saveTemplate();
    QCoro::Task<> deleteTemplate(DynamicObjectTemplatePtr target);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void appearanceChanged() override;

private:
    void onSelection(const std::optional<std::vector<DrawingCommandPtr>>& selection);
    QWidget* buildToolbar(const DrawingCommand& drawing);
    QWidget* buildDrawingCommandPanel(const DrawingCommandPtr& drawing);
    std::shared_ptr<ChartingSectionContext> section() const;
    DialogHostPort& dialogs();

    DrawingCommandPanelServices services_;
    std::unique_ptr<DialogHostPort> ownDialogs_;
    StreamSubscription subscription_;
    std::optional<std::vector<DrawingCommandPtr>> selection_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    QWidget* toolbar_ = nullptr;
    ClickableItem* deleteButton_ = nullptr;
    ClickableItem* lockButton_ = nullptr;
    ClickableItem* visibilityButton_ = nullptr;
    ClickableItem* templateButton_ = nullptr;
    DisableWidget* lockWrapper_ = nullptr;
    TabPanel* tabs_ = nullptr;
    // The tab chosen last, kept while drawings show; the first again after none did.
    int chosenTab_ = 0;
    QString builtLanguage_;
};

// The "properties" item of the charting section: the drawing panel.
QWidget* buildPropertiesDockingPanel(const DrawingCommandPanelServices& services, QWidget* parent = nullptr);

}  // namespace zt
