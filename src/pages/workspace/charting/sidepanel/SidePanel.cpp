/*
 * Builds the drawing-tool palette from the add-ins' tool tree and rebuilds all of it on each
 * redraw. A redraw runs at construction, on each activeCommandChanged event and on each appearance
 * change. The palette is a column of runs: wrapping rows of buttons, split by dividers, inside a
 * scroll area. The tour service may wrap that scroll area. Command buttons share one toggle group,
 * so the active tool's button shows pressed; command lists become dropdown buttons. A tap on a
 * tool starts onExecuteCommand, which may ask a question or open the tool's dialog before it
 * activates a new command.
 */
#include "pages/workspace/charting/sidepanel/SidePanel.h"

#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "addin_default/commands/GlobalActionCommands.h"
#include "core/async/Launch.h"
#include "core/drawing/ColorExtensions.h"
#include "core/drawing/IconFonts.h"
#include "core/log/LogService.h"
#include "models/addin/AddInsRepository.h"
#include "models/addin/ViewFactories.h"
#include "pages/onboarding/FeaturesTourService.h"
#include "pages/workspace/charting/sidepanel/SidePanelTexts.h"
#include "presentation/widgets/WrapLayout.h"

#include <QScrollArea>
#include <QScrollBar>
#include "presentation/ports/DialogHostPort.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/dialogs/AlertDialogBox.h"
#include "presentation/widgets/dialogs/ExtendedDialog.h"
#include "presentation/widgets/icon_selector/IconSelectorDialog.h"
#include "services/drawing/DrawingCommandService.h"

namespace zt {

namespace {

// The divider between runs: 20 pixels high, a line half a pixel thick, lighter on a dark
// panel and darker on a light one.
class SidePanelDivider final : public ThemedWidget {
public:
    SidePanelDivider() {
        setObjectName(QStringLiteral("toolsDivider"));
        setFixedHeight(20);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QColor lineColor() const {
        const Color background = ApplicationTheme::panelOf(this, PanelThemeLevel::level1).backgroundColor;
        // A background of luminance 0.5 or more gets its lightness set to 0.8; a darker one gets
        // 0.2.
        const double lightness = ColorExtensions::computeLuminance(background) >= 0.5 ? 0.8 : 0.2;
        return toQColor(ColorExtensions::withLightness(background, lightness));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The line is centred on the widget's height: at the fixed 20 pixels it spans y 9.75 to
        // 10.25, so antialiasing is needed to show a half-pixel stroke.
        painter.fillRect(QRectF(0, height() / 2.0 - 0.25, width(), 0.5), lineColor());
    }
};

// Paints a glyph of the tool tree (of any icon font) in the button's text colour.
ContentPainter sidePanelGlyph(const IconGlyph& glyph) {
    // A glyph that names no font falls back to the Material Icons family.
    const QString family = IconFonts::familyFor(glyph.fontFamily.value_or(QString::fromLatin1(IconFonts::kMaterialIcons)));
    // The code point becomes a char32_t so that QString::fromUcs4 can build the character,
    // including code points above the 16-bit range.
    const char32_t code = static_cast<char32_t>(glyph.codePoint);
    return ContentPainter{QSizeF(SidePanel::iconSize, SidePanel::iconSize),
                          [family, code](QPainter& painter, const QRectF& rect, const QColor& color) {
                              QFont font(family);
                              font.setPixelSize(static_cast<int>(SidePanel::iconSize));
                              // Saving and restoring keeps this font and pen from leaking into the
                              // rest of the button's painting.
                              painter.save();
                              painter.setFont(font);
                              painter.setPen(color);
                              painter.drawText(rect, Qt::AlignCenter, QString::fromUcs4(&code, 1));
                              painter.restore();
                          }};
}

}  // namespace

SidePanel::SidePanel(ToolsPanelServices services, QWidget* parent)
    : ThemedWidget(parent), services_(std::move(services)), layout_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("toolsPanel"));
    layout_->setSpacing(0);
    // Without an event stream the panel still draws once, but it never follows later tool changes.
    if (services_.repositoryEvents) {
        subscription_ = services_.repositoryEvents->listen([this](const RepositoryEvent& event) {
            if (event.type == RepositoryEventType::activeCommandChanged) redraw();
        });
    }
    redraw();
}

// The subscription ends with the panel, so a later event touches nothing.
SidePanel::~SidePanel() { subscription_.cancel(); }

DialogHostPort& SidePanel::dialogs() {
    if (services_.dialogs) return *services_.dialogs;
    // The fallback host is made on first use, from the window the panel sits in at that moment,
    // and is kept from then on.
    if (!ownDialogs_) ownDialogs_ = std::make_unique<WindowDialogHost>(window());
    return *ownDialogs_;
}

void SidePanel::redraw() {
    // The old content is removed from the layout and hidden at once, but deleted only through the
    // event loop. This means a redraw started from inside one of its own buttons does not destroy
    // that button while it is still running.
    if (content_) {
        layout_->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    // These lists point into the old content, so they are emptied before the new pass fills them
    // again.
    toolButtons_.clear();
    listButtons_.clear();
    dividers_.clear();
    runs_.clear();
    // The margins are read from the theme on every pass, so a theme change takes effect on redraw.
    layout_->setContentsMargins(ApplicationTheme::of(this).prebuiltMargin()->toMargins());
    // The runs wrap to the panel's width; when their rows need more height than the panel has,
    // the palette scrolls rather than squeeze rows under one another.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("toolsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { width: 4px; background: transparent; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(128, 128, 128, 110); border-radius: 2px; min-height: 16px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    QWidget* palette = buildToolsContent();
    scroll->setWidget(palette);
    palette->setAutoFillBackground(false);  // the scroll area fills what it takes in
    // As narrow as the palette allows, one button wide; the scroll area's own minimum is wider.
    scroll->setMinimumSize(palette->minimumSizeHint().width(), 0);
    // When a tour is given, content_ is the tour's wrapper around the scroll area, so the next
    // redraw removes both together.
    content_ = services_.tour ? services_.tour->build(FeaturesTourServiceStep::charting_tooling, scroll) : scroll;
    // Setting a new parent hides a widget in Qt, so the content is shown again explicitly once it
    // has been added.
    content_->setParent(this);
    layout_->addWidget(content_);
    content_->show();
}

QWidget* SidePanel::buildToolsContent() {
    // Each build gets a fresh toggle group, so the pressed index starts over and never refers to
    // buttons from an earlier pass.
    toggleGroup_ = std::make_shared<ClickableItemToggleGroup>();
    auto* palette = new QWidget;
    palette->setObjectName(QStringLiteral("toolsPalette"));
    auto* column = new QVBoxLayout(palette);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Without add-ins the palette holds only the stretch. An error from reading or building the
    // tree is logged, and the panel still shows.
    if (services_.addIns) {
        try {
            buildNode(services_.addIns->getToolsNodeDefinition(), column);
        } catch (const std::exception& error) {
            LogService::error(error, QStringLiteral("Tools panel"));
        }
    }
    // The stretch keeps the runs packed at the top of the column.
    column->addStretch(1);
    return palette;
}

void SidePanel::buildNode(const ToolsNodeDefinition& root, QVBoxLayout* column) {
    const DrawingCommandPtr active = services_.drawingCommands ? services_.drawingCommands->activeCommand() : nullptr;
    QWidget* run = nullptr;
    // Only command nodes are counted, so each index matches the button's position in toolButtons_.
    // For command, list, command, the two tool buttons get indices 0 and 1.
    int commands = 0;
    // Adds the open run, if any, to the column; a run is opened lazily by join on its first
    // button.
    const auto closeRun = [&] {
        if (!run) return;
        column->addWidget(run);
        runs_.push_back(run);
        run = nullptr;
    };
    const auto join = [&](QWidget* button) {
        if (!run) {
            run = new QWidget;
            run->setObjectName(QStringLiteral("toolsRun"));
            new WrapLayout(run, SidePanel::buttonSpacing);
        }
        run->layout()->addWidget(button);
    };
    // Only the root's direct children are walked; a command list's children become menu entries,
    // not buttons.
    for (const ToolsNodeDefinition& node : root.children) {
        switch (node.type) {
            case ToolsNodeDefinitionType::command: join(buildCommandNode(node, active, commands++)); break;
            case ToolsNodeDefinitionType::command_list: join(buildCommandListNode(node)); break;
            // Each break_line adds a divider even when no run precedes it, so two break_lines in a
            // row give two dividers with no run between them.
            case ToolsNodeDefinitionType::break_line: {
                closeRun();
                auto* divider = new SidePanelDivider;
                dividers_.push_back(divider);
                column->addWidget(divider);
                break;
            }
        }
    }
    // The last run has no break_line after it, so it is closed here.
    closeRun();
}

ClickableItem* SidePanel::buildCommandNode(const ToolsNodeDefinition& node, const DrawingCommandPtr& active,
                                           int index) {
    // A command made for the comparison only.
    if (active && node.factory && node.factory->create()->className() == active->className())
        toggleGroup_->setToggleIndex(index);
    ClickableItemOptions options;
    options.type = ClickableItemType::button;
    options.toggleGroup = toggleGroup_;
    options.iconSize = iconSize;
    // A node can carry both an SVG icon and a font glyph; each one given is passed on.
    if (node.svg) options.leftSvgIcon = *node.svg;
    if (node.icon) options.contentBuilder = sidePanelGlyph(*node.icon);
    if (node.label) options.tooltip = *node.label;
    // Each tap starts a new run of onExecuteCommand with this node's factory.
    options.onTap = [this, factory = node.factory](QPointF) {
        launch(this, onExecuteCommand(factory), QStringLiteral("Running a drawing tool"));
    };
    auto* button = new ClickableItem(std::move(options));
    button->setObjectName(node.label.value_or(QString()));
    toolButtons_.push_back(button);
    return button;
}

ClickableItem* SidePanel::buildCommandListNode(const ToolsNodeDefinition& node) {
    ClickableItemOptions options;
    options.type = ClickableItemType::dropdown;
    options.iconSize = iconSize;
    if (node.icon) options.contentBuilder = sidePanelGlyph(*node.icon);
    options.dropdownIcon = Icons::keyboardArrowRight;
    options.dropdownWidth = 31;
    options.dropdownMenuHeight = 26;
    options.dropdownMenuPadding = QMarginsF(3, 3, 3, 3);
    options.dropdownMenuOverlayColor = QColor(Qt::transparent);
    options.dropdownOffset = QPointF(13, 13);
    for (const ToolsNodeDefinition& child : node.children) {
        DropdownMenuItem entry;
        // The entry's value is the child's label, or an empty string when it has none.
        entry.value = child.label.value_or(QString());
        // Only the code point is carried into the menu entry; the node's font family is not.
        if (child.icon) entry.icon = IconData{static_cast<char32_t>(child.icon->codePoint)};
        entry.onTap = [this, factory = child.factory] {
            launch(this, onExecuteCommand(factory), QStringLiteral("Running a drawing tool"));
        };
        options.dropdownItems.push_back(std::move(entry));
    }
    auto* button = new ClickableItem(std::move(options));
    // List buttons are never placed in the toggle group, so they never show pressed.
    listButtons_.push_back(button);
    return button;
}

QCoro::Task<> SidePanel::onExecuteCommand(DrawingCommandFactoryPtr factory) {
    // The service pointers are copied and a QPointer is taken before any suspension, so later
    // steps can check whether the panel still exists.
    QPointer<SidePanel> self(this);
    DrawingCommandService* service = services_.drawingCommands;
    const AddInsRepository* addIns = services_.addIns;
    // A null factory does nothing.
    if (!factory) co_return;
    if (std::dynamic_pointer_cast<const DrawingCommandDeleteAllFactory>(factory)) {
        const bool yes = co_await showYesNoDialog(dialogs(), SidePanelTexts::deleteAllQuestion.in(appLocalizationsOf(this)));
        // A "No" swaps in the factory of the add-ins' default tool node. With no add-ins, or a
        // default without a factory, nothing is run.
        if (!yes) factory = addIns ? addIns->getDefaultToolsNodeDefinition().factory : nullptr;
        if (!factory) co_return;
    }
    const DrawingCommandPtr command = factory->create();
    // The tool's dialog opens only if the panel still exists. If the panel is gone, the command is
    // still activated, just without the dialog.
    if (const auto builder = command->createDialogBuilder(); builder && self) {
        QWidget* content = builder->build(nullptr);
        ExtendedDialogOptions options;
        if (qobject_cast<IconSelectorDialog*>(content)) {
            options.width = IconSelectorDialog::dialogWidth;
            options.dialogTop = IconSelectorDialog::dialogTop;
        }
        // Activation waits for the dialog to close, and the dialog's outcome is not checked.
        co_await showExtendedDialog(dialogs(), content, std::move(options));
    }
    if (service) service->activate(command);
}

void SidePanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The panel fills its whole rect with the level-1 panel background on each paint.
    painter.fillRect(rect(), ApplicationTheme::panelOf(this, PanelThemeLevel::level1).qbackground());
}

void SidePanel::appearanceChanged() {
    ThemedWidget::appearanceChanged();
    // Colours and margins are read at build time, so an appearance change rebuilds the whole
    // palette.
    redraw();
}

QWidget* buildToolsDockingPanel(const ToolsPanelServices& services, QWidget* parent) {
    return new SidePanel(services, parent);
}

}  // namespace zt
