/*
 * Shows a grid's item catalogue: a title, a scrolling list of the factory's names as toggleable
 * entries, an error line and a row holding Add and Close. rebuild() discards and recreates the
 * entries and both buttons from the current factory keys and language; it runs at construction, on
 * each show and on each appearance change, and keeps the chosen name in selection_ across
 * rebuilds. Tapping an entry only records and highlights the choice; Add asks the factory for an
 * item of that name and hands it to onAdd, or shows the factory's error.
 */
#include "presentation/widgets/editable_layout/EditableItemCreatePanel.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <stdexcept>

#include "core/log/LogService.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/editable_layout/EditableLayoutTexts.h"

namespace zt {

namespace {
constexpr int createPanelEntrySpacing = 2;
}  // namespace

EditableItemCreatePanel::EditableItemCreatePanel(std::shared_ptr<EditableLayoutItemFactory> factory,
                                                 std::function<void(EditableLayoutItemPtr)> onAdd,
                                                 std::function<void()> onClose, QWidget* parent)
    : ThemedWidget(parent),
      factory_(std::move(factory)),
      onAdd_(std::move(onAdd)),
      onClose_(std::move(onClose)),
      toggles_(std::make_shared<ClickableItemToggleGroup>()) {
    // Starts with no entry highlighted; rebuild uses the same -1 when nothing is chosen or the
    // chosen name is gone.
    toggles_->setToggleIndex(-1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const int gap = static_cast<int>(ApplicationTheme::of(this).gap);

    title_ = new TextView(QString(), TextView::panelNormal());
    column->addWidget(title_, 0, Qt::AlignLeft);
    column->addSpacing(gap);

    auto* scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    list_ = new QWidget();
    list_->setAutoFillBackground(false);
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(createPanelEntrySpacing);
    // The stretch stays last; rebuild inserts entries in front of it, so the list packs to the
    // top.
    listLayout_->addStretch(1);
    scroll->setWidget(list_);
    column->addWidget(scroll, 1);
    error_ = new TextView(QString(), [](const QWidget* widget) {
        return ApplicationTheme::panelOrLevel(widget, PanelThemeLevel::level2).error;
    });
    error_->setWordWrap(true);
    error_->hide();
    column->addWidget(error_);
    column->addSpacing(2 * gap);

    buttons_ = new QHBoxLayout();
    buttons_->setContentsMargins(0, 0, 0, 0);
    buttons_->setSpacing(gap);
    // The buttons are inserted in front of this stretch, which keeps them on the left.
    buttons_->addStretch(1);
    column->addLayout(buttons_);
    rebuild();
}

EditableItemCreatePanel::~EditableItemCreatePanel() = default;

QString EditableItemCreatePanel::errorText() const { return error_->text(); }

void EditableItemCreatePanel::appearanceChanged() {
    rebuild();
    ThemedWidget::appearanceChanged();
}

void EditableItemCreatePanel::showEvent(QShowEvent* event) {
    // The panel learns its language once it stands in its dialog.
    rebuild();
    ThemedWidget::showEvent(event);
}

void EditableItemCreatePanel::rebuild() {
    const AppLocalizations& texts = appLocalizationsOf(this);
    title_->setText(EditableLayoutTexts::pleaseDoASelection.in(texts));

    for (ClickableItem* entry : entries_) {
        entry->hide();
        // Hidden first so they vanish at once; they leave the layout only when the event loop
        // deletes them.
        entry->deleteLater();
    }
    entries_.clear();
    toggles_->items.clear();
    keys_ = factory_ ? factory_->getKeys() : QStringList();
    int at = 0;
    for (const QString& key : keys_) {
        ClickableItemOptions options;
        options.text = key;
        options.expand = true;
        options.toggleGroup = toggles_;
        // The key is captured by value, so each entry selects its own name even after keys_ is
        // replaced.
        options.onTap = [this, key](QPointF) { select(key); };
        auto* entry = new ClickableItem(std::move(options));
        listLayout_->insertWidget(at++, entry);
        entries_.push_back(entry);
    }
    // A choice whose name is no longer among the keys stays in selection_ but highlights no entry.
    toggles_->setToggleIndex(selection_ ? static_cast<int>(keys_.indexOf(*selection_)) : -1);

    for (ClickableItem* button : {add_, close_}) {
        if (!button) continue;
        button->hide();
        // Hidden old buttons take no room in the row until deleted, so the new pair inserted at 0
        // and 1 shows alone.
        button->deleteLater();
    }
    ClickableItemOptions add;
    add.text = EditableLayoutTexts::add.in(texts);
    add.type = ClickableItemType::button;
    add.onTap = [this](QPointF) { onAddTapped(); };
    add_ = new ClickableItem(std::move(add));
    ClickableItemOptions close;
    close.text = TextId::close;
    close.type = ClickableItemType::button;
    close.onTap = [this](QPointF) {
        if (onClose_) onClose_();
    };
    close_ = new ClickableItem(std::move(close));
    buttons_->insertWidget(0, add_);
    buttons_->insertWidget(1, close_);
}

void EditableItemCreatePanel::select(const QString& key) {
    selection_ = key;
    toggles_->setToggleIndex(static_cast<int>(keys_.indexOf(key)));
}

void EditableItemCreatePanel::onAddTapped() {
    // With nothing chosen, Add behaves like Close.
    if (!selection_) {
        if (onClose_) onClose_();
        return;
    }
    if (!onAdd_ || !factory_) return;
    // A choice made in the language before a switch names nothing now: said here, never thrown.
    EditableLayoutItemPtr item;
    try {
        item = factory_->createEditableLayoutItem(*selection_);
    } catch (const std::invalid_argument& error) {
        LogService::error(error, QStringLiteral("Grid item catalogue"));
        // onAdd is not called; the message stays shown until a later Add succeeds.
        error_->setText(QString::fromStdString(error.what()));
        error_->show();
        return;
    }
    error_->hide();
    error_->setText(QString());
    onAdd_(item);
}

}  // namespace zt
