/*
 * Shows the properties of one selected chart drawing: a toolbar for delete, lock, visibility and
 * templates above a scrolling, tabbed editor. The panel keeps the current selection, taken from
 * the chart at construction and later from repository selection events. It rebuilds its whole
 * content through redraw() when the selection, lock, visibility, template, appearance or language
 * changes. Every service is optional. Without repository events the selection never updates,
 * without commands delete does nothing, and without a dialog host one is made for the window on
 * first use. Saving and deleting templates run as coroutines that redraw only if the panel still
 * exists.
 */
#include "pages/workspace/charting/propertiespanel/DrawingCommandPanel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/async/Launch.h"
#include "models/addin/ViewFactories.h"
#include "models/user_context/ChartingSectionContext.h"
#include "pages/workspace/charting/propertiespanel/DrawingCommandPanelTexts.h"
#include "presentation/ports/DialogHostPort.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/DisableWidget.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/clickable_item/DropdownMenu.h"
#include "presentation/widgets/clickable_item/TabPanel.h"
#include "presentation/widgets/properties/PropertiesPanel.h"
#include "presentation/widgets/tradingwidget/drawing_toolbar/DrawingTemplates.h"
#include "presentation/widgets/tradingwidget/ports/ChartCommandSink.h"

namespace zt {

namespace {
// A thin bar in neutral greys, which read on both themes.
constexpr const char* thinScrollBarStyle =
    "QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
    "QScrollBar::handle:vertical { background: rgba(128, 128, 128, 140); border-radius: 3px; min-height: 20px; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }";
}  // namespace

DrawingCommandPanel::DrawingCommandPanel(DrawingCommandPanelServices services, QWidget* parent)
    : ThemedWidget(parent), services_(std::move(services)), layout_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("drawingCommandPanel"));
    layout_->setSpacing(0);
    if (services_.repositoryEvents) {
        // The listener ignores every event type except selectedCommandChanged.
        subscription_ = services_.repositoryEvents->listen([this](const RepositoryEvent& event) {
            if (event.type == RepositoryEventType::selectedCommandChanged) onSelection(event.selectedCommands);
        });
    }
    // The first selection comes from the section's current chart. If any link is missing,
    // selection_ stays empty and an empty panel is built.
    if (const auto s = section()) {
        const ChartingViewPtr view = s->currentChartingView();
        if (const ChartingContextPtr chart = view ? view->currentChartingContext() : nullptr)
            selection_ = chart->findSelection();
    }
    redraw();
}

// The subscription ends with the panel, so a later event touches nothing.
DrawingCommandPanel::~DrawingCommandPanel() { subscription_.cancel(); }

std::shared_ptr<ChartingSectionContext> DrawingCommandPanel::section() const {
    // chartingSection is a callable. When it is absent the result is null, and callers check for
    // that.
    return services_.chartingSection ? services_.chartingSection() : nullptr;
}

DialogHostPort& DrawingCommandPanel::dialogs() {
    if (services_.dialogs) return *services_.dialogs;
    // Made once, on the panel's window, and kept for reuse.
    if (!ownDialogs_) ownDialogs_ = std::make_unique<WindowDialogHost>(window());
    return *ownDialogs_;
}

DrawingCommandPtr DrawingCommandPanel::drawing() const {
    // Only a selection of exactly one drawing is shown. Zero or several give null and an empty
    // panel.
    return selection_ && selection_->size() == 1 ? selection_->front() : nullptr;
}

void DrawingCommandPanel::onSelection(const std::optional<std::vector<DrawingCommandPtr>>& selection) {
    // An equal selection (the same pointers) skips the rebuild, so a repeated event does not reset
    // the tab or scroll position.
    if (selection == selection_) return;
    selection_ = selection;
    redraw();
}

void DrawingCommandPanel::redraw() {
    // Remembers the open tab before tabs_ is dropped, so the rebuilt editor reopens the same tab.
    if (tabs_) chosenTab_ = tabs_->toggleGroup()->toggleIndex();
    // The old content is deleted later, not at once. redraw can run from a tap handler of one of
    // its own toolbar buttons (swapLock and swapVisibility), and deleting immediately would
    // destroy the widget still running the callback.
    if (content_) {
        layout_->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    // Cleared so these pointers never refer to widgets of the discarded content.
    toolbar_ = nullptr;
    deleteButton_ = lockButton_ = visibilityButton_ = templateButton_ = nullptr;
    lockWrapper_ = nullptr;
    tabs_ = nullptr;
    // The margins are re-read from the theme on each rebuild. The language is recorded so that
    // showEvent can detect a change.
    layout_->setContentsMargins(ApplicationTheme::of(this).prebuiltMargin()->toMargins());
    builtLanguage_ = appLocalizationsOf(this).languageCode();

    content_ = new QWidget(this);
    const DrawingCommandPtr shown = drawing();
    if (!shown) {
        // Nothing shows: the next drawing starts on its first tab.
        chosenTab_ = 0;
        layout_->addWidget(content_);
        content_->show();
        return;
    }
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    toolbar_ = buildToolbar(*shown);
    column->addWidget(toolbar_, 0, Qt::AlignLeft);
    column->addSpacing(8);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panel's own background shows through. No style sheet on the area: it would restyle
    // every field inside against the application palette instead of the theme.
    scroll->setAttribute(Qt::WA_TranslucentBackground);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->verticalScrollBar()->setStyleSheet(QLatin1String(thinScrollBarStyle));
    // The editor is disabled while the drawing is locked. The toolbar sits outside the wrapper, so
    // the lock can still be undone.
    lockWrapper_ = new DisableWidget(shown->isLocked(), buildDrawingCommandPanel(shown));
    scroll->setWidget(lockWrapper_);
    lockWrapper_->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    layout_->addWidget(content_);
    content_->show();
}

// A custom edition panel gives a single tab. Otherwise there is a style tab and then a settings
// tab, each only if some property belongs to that group. With no tab, a plain widget is returned
// and tabs_ stays null.
QWidget* DrawingCommandPanel::buildDrawingCommandPanel(const DrawingCommandPtr& drawing) {
    const AppLocalizations& texts = appLocalizationsOf(this);
    std::vector<TabPanelItem> tabs;
    if (const auto edition = drawing->getCustomEditionPanel()) {
        // Made inside the panel's scope, so that its texts are measured in the panel's language.
        tabs.push_back({DrawingCommandPanelTexts::edition.in(texts), edition->build(this)});
    } else {
        const auto hasGroup = [&](const char* group) {
            for (const PropertyPtr& p : drawing->properties)
                if (p->group == QLatin1String(group)) return true;
            return false;
        };
        for (const auto& [group, title] : {std::pair{PropertyGroup::style, DrawingCommandPanelTexts::style},
                                           std::pair{PropertyGroup::settings, DrawingCommandPanelTexts::settings}})
            if (hasGroup(group))
                tabs.push_back({title.in(texts), new PropertiesPanel(*drawing, QString::fromLatin1(group),
                                                                     services_.dialogs)});
    }
    if (tabs.empty()) return new QWidget;
    tabs_ = new TabPanel(std::move(tabs));
    // Restores the remembered tab. For example, with the settings tab (index 1) open, a lock
    // toggle rebuilds the editor and reopens settings.
    tabs_->toggleGroup()->setToggleIndex(chosenTab_);
    tabs_->rebuild();
    return tabs_;
}

// The icons reflect the drawing's state when built, which is why lock and visibility changes go
// through redraw. All items share one ClickableItemGroup.
QWidget* DrawingCommandPanel::buildToolbar(const DrawingCommand& drawing) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("drawingCommandToolbar"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const auto strip = std::make_shared<ClickableItemGroup>();
    const auto button = [&](IconData icon, std::function<void()> onTap) {
        ClickableItemOptions options;
        options.type = ClickableItemType::button;
        options.leftIcon = icon;
        options.group = strip;
        // The tap position is dropped; the toolbar actions do not need it.
        options.onTap = [onTap = std::move(onTap)](QPointF) { onTap(); };
        auto* item = new ClickableItem(options);
        layout->addWidget(item);
        return item;
    };
    deleteButton_ = button(DrawingToolbar::deleteForever, [this] { deleteDrawing(); });
    lockButton_ = button(drawing.isLocked() ? DrawingToolbar::lock : DrawingToolbar::lockOpen, [this] { swapLock(); });
    visibilityButton_ = button(drawing.isVisible() ? DrawingToolbar::visibility : DrawingToolbar::visibilityOff,
                               [this] { swapVisibility(); });
    ClickableItemOptions options;
    options.type = ClickableItemType::dropdown;
    options.group = strip;
    options.text = DrawingToolbarTexts::templateLabel.in(appLocalizationsOf(this));
    options.dropdownItems = templateEntries();
    options.dropdownWidth = 200;
    options.onDropdownItemSelected = [this](const QVariant& value) { selectTemplate(value); };
    templateButton_ = new ClickableItem(options);
    layout->addWidget(templateButton_);
    return row;
}

void DrawingCommandPanel::deleteDrawing() {
    if (!services_.commands || !drawing()) return;
    // drawing() has just confirmed that selection_ holds exactly one drawing. The task is launched
    // under this panel with a label.
    launch(this, services_.commands->execute(ChartCommand::deleteDrawings(*selection_), this),
           QStringLiteral("Deleting drawings"));
}

void DrawingCommandPanel::swapLock() {
    if (const DrawingCommandPtr shown = drawing()) shown->swapLock();
    // Redraws even without a drawing, so the icons and the disabled editor follow the new state.
    redraw();
}

void DrawingCommandPanel::swapVisibility() {
    if (const DrawingCommandPtr shown = drawing()) shown->swapVisibility();
    redraw();
}

std::vector<DropdownMenuItem> DrawingCommandPanel::templateEntries() {
    const auto s = section();
    // Deleting a template first closes the open dropdown, then asks through the dialogs.
    return DrawingTemplates::menuEntries(appLocalizationsOf(this), s.get(), [this](DynamicObjectTemplatePtr target) {
        // The open menu closes before the question.
        if (templateButton_ && templateButton_->dropdownMenu()) templateButton_->dropdownMenu()->close();
        launch(this, deleteTemplate(std::move(target)), QStringLiteral("Deleting a template"));
    });
}

void DrawingCommandPanel::selectTemplate(const QVariant& value) {
    // "Save as" starts a save, a divider does nothing, and a template falls through to be applied
    // by the name held in the value.
    switch (DrawingTemplates::choiceOf(value, appLocalizationsOf(this))) {
        case DrawingTemplates::Choice::saveAs: launch(this, saveTemplate(), QStringLiteral("Saving a template")); return;
        case DrawingTemplates::Choice::divider: return;
        case DrawingTemplates::Choice::template_: break;
    }
    const DrawingCommandPtr shown = drawing();
    const auto s = section();
    if (!shown || !s) return;
    // Rebuilt only when applying succeeds.
    if (DrawingTemplates::apply(*s, *shown, value.toString())) redraw();
}

QCoro::Task<> DrawingCommandPanel::saveTemplate() {
    // The panel may be destroyed while the dialog is awaited. The QPointer then reads null and
    // nothing of it is touched.
    QPointer<DrawingCommandPanel> self(this);
    const bool saved = co_await DrawingTemplates::save(dialogs(), appLocalizationsOf(this), section(), drawing());
    if (self && saved) self->redraw();
}

QCoro::Task<> DrawingCommandPanel::deleteTemplate(DynamicObjectTemplatePtr target) {
    QPointer<DrawingCommandPanel> self(this);
    const bool removed = co_await DrawingTemplates::remove(dialogs(), appLocalizationsOf(this), section(), target);
    if (self && removed) self->redraw();
}

void DrawingCommandPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The scroll area is translucent, so this level-1 fill is the background behind the editor.
    painter.fillRect(rect(), ApplicationTheme::panelOf(this, PanelThemeLevel::level1).qbackground());
}

void DrawingCommandPanel::showEvent(QShowEvent* event) {
    // The panel may have been drawn before it stood in the scope that gives its language.
    if (builtLanguage_ != appLocalizationsOf(this).languageCode()) redraw();
    ThemedWidget::showEvent(event);
}

void DrawingCommandPanel::appearanceChanged() {
    ThemedWidget::appearanceChanged();
    // A full rebuild picks up the new theme's margins and colours.
    redraw();
}

QWidget* buildPropertiesDockingPanel(const DrawingCommandPanelServices& services, QWidget* parent) {
    // The factory for the properties dock; the caller gets the panel as a plain QWidget.
    return new DrawingCommandPanel(services, parent);
}

}  // namespace zt
