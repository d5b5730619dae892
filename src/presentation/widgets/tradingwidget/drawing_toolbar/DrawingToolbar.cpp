/*
 * Shows a floating panel of controls for the one selected drawing, and keeps it in step with the
 * selection. The constructor listens for selection announcements and reads the current chart's
 * selection, then calls rebuild(). rebuild() either hides everything or builds controls from the
 * drawing's properties plus an action row. Each control's callback looks the drawing up again,
 * changes a property or state, and rebuilds. Template work goes through DrawingTemplates. The
 * widget covers its parent but masks itself to the panel's rectangle.
 */
#include "presentation/widgets/tradingwidget/drawing_toolbar/DrawingToolbar.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "core/async/Launch.h"
#include "models/addin/dynamic/PropertyValues.h"
#include "models/user_context/ChartingSectionContext.h"
#include "presentation/ports/DialogHostPort.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/dialogs/AlertDialogBox.h"
#include "presentation/widgets/fast_color_picker/FastColorPicker.h"
#include "presentation/widgets/floating_panel/FloatingPanel.h"
#include "presentation/widgets/tradingwidget/drawing_toolbar/DrawingTemplates.h"
#include "presentation/widgets/tradingwidget/drawing_toolbar/DrawingToolbarTexts.h"
#include "presentation/widgets/tradingwidget/ports/ChartCommandSink.h"

namespace zt {

namespace {

// Width of the thickness sample bar; thicknessDropdown also uses it to size its content as
// barWidth + 4 + the number's width.
constexpr double barWidth = 20;

// The thickness sample: a bar 20 wide and thickness high, corners rounded by half of it.
void paintBar(QPainter& painter, QPointF topLeft, int thickness, const QColor& color) {
    QPainterPath bar;
    // A corner radius of half the thickness gives round ends. For example, thickness 4 gives
    // radius 2, a 20 by 4 pill.
    bar.addRoundedRect(QRectF(topLeft, QSizeF(barWidth, thickness)), thickness / 2.0, thickness / 2.0);
    painter.fillPath(bar, color);
}

// A control centred in a cell of its own.
QWidget* centred(QWidget* control) {
    // Zero margins add no padding around the control, and AlignCenter keeps it at its own size in
    // the middle of the cell instead of stretched.
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(control, 0, Qt::AlignCenter);
    return cell;
}

}  // namespace

// Filtering the parent's events lets eventFilter resize the toolbar whenever the parent resizes.
// Until a selection announcement arrives, the current chart's own selection is the starting point.
DrawingToolbar::DrawingToolbar(DrawingToolbarServices services, QWidget* parent)
    : ThemedWidget(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("drawingToolbar"));
    // No panel exists yet, so this only takes the parent's rectangle.
    followParent();
    if (parent) parent->installEventFilter(this);
    if (services_.repositoryEvents) {
        // Only selectedCommandChanged events matter here. The lambda captures this, so the
        // destructor cancels the subscription.
        subscription_ = services_.repositoryEvents->listen([this](const RepositoryEvent& event) {
            if (event.type != RepositoryEventType::selectedCommandChanged) return;
            onSelection(event.selectedCommands);
        });
    }
    // Each link may be missing: no section provider, no current view, or no charting context. In
    // that case the selection stays empty and rebuild() hides the toolbar.
    if (const auto s = section()) {
        const ChartingViewPtr view = s->currentChartingView();
        if (const ChartingContextPtr chart = view ? view->currentChartingContext() : nullptr)
            selection_ = chart->findSelection();
    }
    rebuild();
}

DrawingToolbar::~DrawingToolbar() { subscription_.cancel(); }

std::shared_ptr<ChartingSectionContext> DrawingToolbar::section() const {
    // Null both when no provider was given and when the provider returns null.
    return services_.chartingSection ? services_.chartingSection() : nullptr;
}

DialogHostPort& DrawingToolbar::dialogs() {
    // With no dialog host given, a WindowDialogHost on the toolbar's window is made on first use
    // and kept for the toolbar's lifetime.
    if (services_.dialogs) return *services_.dialogs;
    if (!ownDialogs_) ownDialogs_ = std::make_unique<WindowDialogHost>(window());
    return *ownDialogs_;
}

QString DrawingToolbar::text(const DrawingToolbarText& text) const { return text.in(appLocalizationsOf(this)); }

DrawingCommandPtr DrawingToolbar::drawing() const {
    // Null when there is no selection, an empty one, or more than one drawing. The panel shows
    // only for exactly one.
    return selection_ && selection_->size() == 1 ? selection_->front() : nullptr;
}

void DrawingToolbar::onSelection(const std::optional<std::vector<DrawingCommandPtr>>& selection) {
    // The optional vectors compare element by element, so a repeated announcement of the same
    // drawings in the same order causes no rebuild.
    if (selection == selection_) return;
    selection_ = selection;
    rebuild();
}

void DrawingToolbar::rebuild() {
    // Only the pointer list is emptied here. The three button pointers are cleared because they
    // pointed into the old action row.
    controls_.clear();
    lockButton_ = visibilityButton_ = templateButton_ = nullptr;
    const DrawingCommandPtr selected = drawing();
    // With no single drawing the panel goes. deleteLater defers destruction to the event loop,
    // since this can run inside a callback of one of the panel's own controls.
    if (!selected) {
        if (panel_) {
            panel_->hide();
            panel_->deleteLater();
            // The next selection then gets a new panel built from the current theme.
            panel_ = nullptr;
        }
        hide();
        return;
    }
    // The existing panel is kept so it stays where the user moved it. Only its direct children
    // other than grip() are hidden; the grip remains for dragging.
    if (panel_) {
        // The panel stays where the user moved it; its controls are made anew.
        for (QWidget* old : panel_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (old != panel_->grip()) old->hide();
        // Controls are read fresh from the drawing, so a changed colour, thickness, lock or
        // visibility shows at once.
        controls_ = buildControls(*selected);
        panel_->setButtons(controls_);
        updateMask();
        return;
    }
    // First showing: the panel takes the accent panel theme. Content colour falls back to the
    // normal colour, and icon size falls back to 16.
    const PanelThemeData& accent = ApplicationTheme::panelOf(this, PanelThemeLevel::accent);
    FloatingPanelOptions options;
    options.backgroundColor = accent.backgroundColor;
    options.contentColor = accent.iconTheme.color.value_or(accent.normal.color);
    options.size = accent.iconTheme.size.value_or(16);
    // The area is the toolbar's size, which followParent() made equal to the parent's.
    options.areaWidth = width();
    options.areaHeight = height();
    controls_ = buildControls(*selected);
    options.buttons = controls_;
    panel_ = new FloatingPanel(options, this);
    // Watching the panel lets its moves and resizes update the mask.
    panel_->installEventFilter(this);
    panel_->show();
    show();
    raise();
    // The mask limits input to the panel's rectangle, so the chart under the rest of the toolbar
    // still gets the pointer.
    updateMask();
}

// Controls come in property order. A BorderValue gives a brush colour box and a thickness
// dropdown, an RGBAColorValue gives a pipette colour box, and any other property gives nothing. A
// gap spacer and the action row close the list. Example: a line and a fill give 5 controls.
std::vector<QWidget*> DrawingToolbar::buildControls(DrawingCommand& drawing) {
    std::vector<QWidget*> controls;
    for (const PropertyPtr& property : drawing.properties) {
        if (const auto line = property->valueAs<BorderValue>()) {
            controls.push_back(centred(colorBox(*property, line->color, brush)));
            controls.push_back(centred(thicknessDropdown(*property, *line)));
        } else if (const auto color = property->valueAs<RGBAColorValue>()) {
            controls.push_back(centred(colorBox(*property, color->color, pipette)));
        }
    }
    auto* spacer = new QWidget;
    spacer->setFixedWidth(static_cast<int>(gap));
    controls.push_back(spacer);
    controls.push_back(actionRow());
    return controls;
}

QWidget* DrawingToolbar::colorBox(const Property& property, const Color& color, IconData icon) {
    FastColorPickerOptions options;
    options.color = color;
    options.icon = icon;
    options.compact = true;
    options.host = services_.dialogs;
    const QString name = property.name;
    // The callback keeps the property name, not the Property, and finds the drawing again when it
    // fires. It does nothing once no drawing is selected or the drawing has no property of that
    // name.
    options.onColorSelected = [this, name](Color chosen) {
        const DrawingCommandPtr selected = drawing();
        if (!selected) return;
        if (const PropertyPtr target = selected->findProperty(name)) setColor(*target, chosen);
    };
    auto* picker = new FastColorPicker(options);
    picker->setToolTip(property.name);
    return picker;
}

// Menu items are 1 to 4, labelled like "3px" with a colour box in the line colour. The closed
// dropdown paints the current thickness bar and the number in bold.
QWidget* DrawingToolbar::thicknessDropdown(const Property& property, const BorderValue& border) {
    const QColor color = toQColor(border.color);
    ClickableItemOptions options;
    options.type = ClickableItemType::dropdown;
    for (int thickness : thicknesses) {
        DropdownMenuItem item;
        item.value = thickness;
        item.text = QStringLiteral("%1%2").arg(thickness).arg(QLatin1String(DrawingToolbarTexts::pixels));
        item.colorBox = color;
        options.dropdownItems.push_back(std::move(item));
    }
    const int current = border.thickness;
    QFont bold;
    bold.setPixelSize(12);
    bold.setWeight(QFont::Bold);
    const QString number = QString::number(current);
    // Content width for thickness 2 is 20 + 4 + the advance of "2", by 16 high.
    const double numberWidth = QFontMetricsF(bold).horizontalAdvance(number);
    options.contentBuilder = ContentPainter{
        QSizeF(barWidth + 4 + numberWidth, 16), [color, current, number, bold](QPainter& painter, const QRectF& rect,
                                                                               const QColor& textColor) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing, true);
            // The bar is centred on the rectangle's middle. For example, with a centre y of 8 and
            // thickness 4 the top is 6, so it spans 6 to 10.
            paintBar(painter, QPointF(rect.left(), rect.center().y() - current / 2.0), current, color);
            painter.setFont(bold);
            painter.setPen(textColor);
            painter.drawText(QRectF(rect.left() + barWidth + 4, rect.top(), rect.width() - barWidth - 4, rect.height()),
                             Qt::AlignVCenter | Qt::AlignLeft, number);
            painter.restore();
        }};
    const QString name = property.name;
    options.onDropdownItemSelected = [this, name](const QVariant& value) {
        const DrawingCommandPtr selected = drawing();
        if (!selected) return;
        if (const PropertyPtr target = selected->findProperty(name)) setThickness(*target, value.toInt());
    };
    return new ClickableItem(options);
}

// `selected` is dereferenced unchecked. This is only reached from rebuild(), after drawing()
// returned a drawing. The three buttons and the template dropdown share one ClickableItemGroup.
QWidget* DrawingToolbar::actionRow() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const auto group = std::make_shared<ClickableItemGroup>();
    const DrawingCommandPtr selected = drawing();
    const auto button = [&](IconData icon, std::function<void()> onTap) {
        ClickableItemOptions options;
        options.type = ClickableItemType::button;
        options.leftIcon = icon;
        options.group = group;
        options.onTap = [onTap = std::move(onTap)](QPointF) { onTap(); };
        auto* item = new ClickableItem(options);
        layout->addWidget(item);
        return item;
    };
    button(deleteForever, [this] { deleteDrawing(); });
    // The icon shows the current state. swapLock() rebuilds, so the next row shows the other icon;
    // visibility works the same way.
    lockButton_ = button(selected->isLocked() ? lock : lockOpen, [this] { swapLock(); });
    visibilityButton_ = button(selected->isVisible() ? visibility : visibilityOff, [this] { swapVisibility(); });

    ClickableItemOptions options;
    options.type = ClickableItemType::dropdown;
    options.group = group;
    options.text = text(DrawingToolbarTexts::templateLabel);
    // Entries are read once per build, which is why a save or delete rebuilds to refresh the menu.
    options.dropdownItems = templateEntries();
    options.dropdownWidth = 200;
    options.onDropdownItemSelected = [this](const QVariant& value) { selectTemplate(value); };
    templateButton_ = new ClickableItem(options);
    layout->addWidget(templateButton_);
    return row;
}

std::vector<DropdownMenuItem> DrawingToolbar::templateEntries() {
    const auto s = section();
    // The section may be null and is passed as a raw pointer. Each delete icon starts
    // deleteTemplate as a task through launch().
    return DrawingTemplates::menuEntries(appLocalizationsOf(this), s.get(), [this](DynamicObjectTemplatePtr target) {
        launch(this, deleteTemplate(std::move(target)), QStringLiteral("Deleting a template"));
    });
}

void DrawingToolbar::setColor(const Property& property, const Color& color) {
    // valueAs gives a handle to the stored value, so the colour is changed in place even through a
    // const Property.
    if (const auto line = property.valueAs<BorderValue>()) line->color = color;
    else if (const auto fill = property.valueAs<RGBAColorValue>()) fill->color = color;
    // A property of neither kind is still announced and the toolbar is still rebuilt.
    property.notifyPropertyChanged();
    rebuild();
}

void DrawingToolbar::setThickness(const Property& property, int thickness) {
    const auto line = property.valueAs<BorderValue>();
    // A property that is not a border is ignored, with no announcement and no rebuild.
    if (!line) return;
    line->thickness = thickness;
    property.notifyPropertyChanged();
    rebuild();
}

void DrawingToolbar::deleteDrawing() {
    // The command covers the whole selection, not only drawing(). Nothing happens without a
    // command sink or a selection.
    if (!services_.commands || !selection_) return;
    launch(this, services_.commands->execute(ChartCommand::deleteDrawings(*selection_), this),
                 QStringLiteral("Deleting drawings"));
}

void DrawingToolbar::swapLock() {
    if (const DrawingCommandPtr selected = drawing()) selected->swapLock();
    // The rebuild runs even when no drawing is selected, and then hides the toolbar.
    rebuild();
}

void DrawingToolbar::swapVisibility() {
    if (const DrawingCommandPtr selected = drawing()) selected->swapVisibility();
    rebuild();
}

void DrawingToolbar::selectTemplate(const QVariant& value) {
    // choiceOf sorts the menu value. "Save as" runs asynchronously, the divider does nothing, and
    // any other value is taken as a template name.
    switch (DrawingTemplates::choiceOf(value, appLocalizationsOf(this))) {
        case DrawingTemplates::Choice::saveAs: launch(this, saveTemplate(), QStringLiteral("Saving a template")); return;
        case DrawingTemplates::Choice::divider: return;
        case DrawingTemplates::Choice::template_: break;
    }
    const DrawingCommandPtr selected = drawing();
    const auto s = section();
    if (!selected || !s) return;
    // The result of apply is not checked. The rebuild runs either way, so the panel shows the
    // drawing's current values.
    DrawingTemplates::apply(*s, *selected, value.toString());
    rebuild();
}

QCoro::Task<> DrawingToolbar::saveTemplate() {
    // The toolbar may be destroyed while the dialog is awaited. The QPointer turns null then, and
    // no rebuild touches a dead widget. The dialog host, section and drawing are taken before the
    // first suspension.
    QPointer<DrawingToolbar> self(this);
    const bool saved = co_await DrawingTemplates::save(dialogs(), appLocalizationsOf(this), section(), drawing());
    if (self && saved) rebuild();
}

QCoro::Task<> DrawingToolbar::deleteTemplate(DynamicObjectTemplatePtr target) {
    // Same guard as saveTemplate; only an actual removal rebuilds the menu.
    QPointer<DrawingToolbar> self(this);
    const bool removed = co_await DrawingTemplates::remove(dialogs(), appLocalizationsOf(this), section(), target);
    if (self && removed) rebuild();
}

void DrawingToolbar::followParent() {
    // Runs at construction and on each parent resize. The toolbar takes the parent's rectangle and
    // passes the new area to the panel.
    if (QWidget* area = parentWidget()) setGeometry(area->rect());
    if (panel_) panel_->setArea(width(), height());
    updateMask();
}

void DrawingToolbar::updateMask() {
    // Without a panel the mask is left alone, which is fine because the toolbar is hidden then.
    if (panel_) setMask(QRegion(panel_->geometry()));
}

bool DrawingToolbar::eventFilter(QObject* watched, QEvent* event) {
    // Two sources are watched: a parent resize refits the toolbar, and a panel move or resize
    // refits the mask. The event is always passed on, never consumed.
    if (watched == parentWidget() && event->type() == QEvent::Resize) followParent();
    if (watched == panel_.data() && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) updateMask();
    return ThemedWidget::eventFilter(watched, event);
}

void DrawingToolbar::appearanceChanged() {
    ThemedWidget::appearanceChanged();
    // The controls are made anew after a theme change.
    rebuild();
}

}  // namespace zt
