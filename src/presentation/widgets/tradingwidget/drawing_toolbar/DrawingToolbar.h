#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

#include "core/drawing/Color.h"
#include "core/stream/BroadcastStream.h"
#include "models/addin/drawing/DrawingCommand.h"
#include "models/addin/dynamic/DynamicObjectTemplate.h"
#include "models/user_context/RepositoryEvent.h"
#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/Icons.h"
#include "presentation/widgets/clickable_item/DropdownMenu.h"
#include "presentation/widgets/floating_panel/FloatingPanel.h"
#include "presentation/widgets/tradingwidget/drawing_toolbar/DrawingToolbarTexts.h"

namespace zt {

class BorderValue;
class ChartCommandSink;
class ChartingSectionContext;
class ClickableItem;
class DialogHostPort;
class FastColorPicker;
class FloatingPanel;
class Property;

// What the drawing toolbar works with; each may be absent.
struct DrawingToolbarServices {
    // The selection announcements of every chart.
    BroadcastStream<RepositoryEvent>* repositoryEvents = nullptr;
    // The charting section: its templates and its current chart's selection at creation.
    std::function<std::shared_ptr<ChartingSectionContext>()> chartingSection;
    // Runs "delete_drawing".
    ChartCommandSink* commands = nullptr;
    // Where its dialogs open; none: the toolbar's own window.
    DialogHostPort* dialogs = nullptr;
};

// The floating toolbar of the selected drawing, over the main sub-window of a chart. It shows
// while exactly one drawing is selected, in any chart: a colour picker per colour, border or line
// property, the thickness of borders and lines, delete, lock, visibility and the templates
// (save as, apply, delete). Outside its panel it lets the pointer through to the chart.
class DrawingToolbar : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr int thicknesses[] = {1, 2, 3, 4};
    static constexpr const char* dividerValue = "---";
    static constexpr double gap = 8;
    static constexpr IconData pipette{0xE3B8};
    static constexpr IconData brush{0xE3AE};
    static constexpr IconData deleteForever{0xE92B};
    static constexpr IconData lock{0xE897};
    static constexpr IconData lockOpen{0xE898};
    static constexpr IconData visibility{0xE8F4};
    static constexpr IconData visibilityOff{0xE8F5};
    static constexpr IconData edit{0xE3C9};
    static constexpr IconData deleteIcon{0xE872};

    // Fills its parent, whose size it follows.
    explicit DrawingToolbar(DrawingToolbarServices services, QWidget* parent);
    ~DrawingToolbar() override;

    const std::optional<std::vector<DrawingCommandPtr>>& selection() const { return selection_; }
    // The selected drawing while there is exactly one.
    DrawingCommandPtr drawing() const;
    // The panel while shown; none while hidden.
    FloatingPanel* panel() const { return panel_; }
    // The controls of the panel, in order.
    const std::vector<QWidget*>& controls() const { return controls_; }
    ClickableItem* lockButton() const { return lockButton_; }
    ClickableItem* visibilityButton() const { return visibilityButton_; }
    ClickableItem* templateButton() const { return templateButton_; }

    // Shows the panel of the selection, or nothing.
    void rebuild();

    // What the controls do.
    void setColor(const Property& property, const Color& color);
    void setThickness(const Property& property, int thickness);
    void deleteDrawing();
    void swapLock();
    void swapVisibility();
    // The template entries: "Save as...", the divider, then every template of the section.
    std::vector<DropdownMenuItem> templateEntries();
    void selectTemplate(const QVariant& value);
    QCoro::Task<> saveTemplate();
    QCoro::Task<> deleteTemplate(DynamicObjectTemplatePtr target);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void appearanceChanged() override;

private:
    void onSelection(const std::optional<std::vector<DrawingCommandPtr>>& selection);
    std::vector<QWidget*> buildControls(DrawingCommand& drawing);
    QWidget* colorBox(const Property& property, const Color& color, IconData icon);
    QWidget* thicknessDropdown(const Property& property, const BorderValue& border);
    QWidget* actionRow();
    void followParent();
    void updateMask();
    std::shared_ptr<ChartingSectionContext> section() const;
    DialogHostPort& dialogs();
    QString text(const DrawingToolbarText& text) const;

    DrawingToolbarServices services_;
    std::unique_ptr<DialogHostPort> ownDialogs_;
    StreamSubscription subscription_;
    std::optional<std::vector<DrawingCommandPtr>> selection_;
    QPointer<FloatingPanel> panel_;
    std::vector<QWidget*> controls_;
    ClickableItem* lockButton_ = nullptr;
    ClickableItem* visibilityButton_ = nullptr;
    ClickableItem* templateButton_ = nullptr;
};

}  // namespace zt
