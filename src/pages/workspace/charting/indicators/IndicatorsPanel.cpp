/*
 * Builds the indicators docking panel: a data table whose rows are the catalogue's indicators,
 * under a toolbar with a new-indicator button and two filter toggles. The controller holds the
 * rows and columns and sorts them with onSortIndicators, while the cell builder supplies the
 * cells. The panel subscribes to context events and has the controller repaint on each one.
 * updateIndicators reloads the rows; in this file it runs at construction and after the editor for
 * a new indicator closes. An event filter on the table's row list shows tooltips for painted
 * button cells, and buildIndicatorsDockingItem creates the panel for its docking id.
 */
#include "pages/workspace/charting/indicators/IndicatorsPanel.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

#include "core/async/Launch.h"
#include "core/system/Uuid.h"
#include "pages/onboarding/FeaturesTourService.h"
#include "pages/workspace/charting/indicators/IndicatorCellBuilder.h"
#include "pages/workspace/charting/indicators/IndicatorCodeEditorPanel.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/datatable/ExtRowListView.h"
#include "presentation/widgets/datatable/ExtendedDataTable.h"
#include "presentation/widgets/datatable/ExtendedListRow.h"
#include "services/indicators/IndicatorsService.h"

namespace zt {

namespace {

// 20 and 6 times the 11-pixel text unit.
constexpr double wideColumn = 220;
constexpr double narrowColumn = 66;

// The panel's box: the level-1 background inside the application's margin.
class PanelBox final : public ThemedWidget {
public:
    // The box has no parent until a layout adopts it; its margins come from the theme at once and
    // again on each appearance change.
    explicit PanelBox(QWidget* child) {
        auto* layout = new QVBoxLayout(this);
        layout->setSpacing(0);
        layout->addWidget(child);
        refreshMargin();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The whole rect is filled, the margin strip included, so the child sits on the level-1
        // background.
        painter.fillRect(rect(), toQColor(ApplicationTheme::panelOf(this, PanelThemeLevel::level1).backgroundColor));
    }
    void appearanceChanged() override {
        refreshMargin();
        ThemedWidget::appearanceChanged();
    }

private:
    void refreshMargin() {
        // The theme margin is rounded, so 7.6 gives 8 px on all four sides.
        const int m = qRound(ApplicationTheme::of(this).margin);
        layout()->setContentsMargins(m, m, m, m);
    }
};

// The four text columns take a title, a width and a text filter; the seven button columns have no
// title and a width of -1.
std::vector<ExtDataColumnPtr> indicatorColumns() {
    using C = ExtDataColumn;
    const auto text = ExtDataFilterType::text;
    return {C::make(IndicatorsColumns::name, TextId::indicatorsColumnName, wideColumn, true, text),
            C::make(IndicatorsColumns::version, TextId::indicatorsColumnVersion, narrowColumn, true, text),
            C::make(IndicatorsColumns::author, TextId::indicatorsColumnAuthor, narrowColumn, true, text),
            C::make(IndicatorsColumns::categories, TextId::indicatorsColumnCategories, wideColumn, true, text),
            C::make(IndicatorsColumns::isFavorite, QString(), -1),
            C::make(IndicatorsColumns::addRemove, QString(), -1),
            C::make(IndicatorsColumns::isVisible, QString(), -1),
            C::make(IndicatorsColumns::settings, QString(), -1),
            C::make(IndicatorsColumns::expand, QString(), -1),
            C::make(IndicatorsColumns::edit, QString(), -1),
            C::make(IndicatorsColumns::remove, QString(), -1)};
}

}  // namespace

IndicatorsPanel::IndicatorsPanel(IndicatorViewsServices services, QWidget* parent)
    : ThemedWidget(parent), services_(std::move(services)) {
    QPointer<IndicatorsPanel> self(this);
    // The callback only repaints through the controller, and QPointer skips it once the panel
    // object is gone.
    contextEvents_ = services_.indicators->subscribeToContextEvents([self](const IndicatorContextEvent&) {
        if (self) self->controller_->update();
    });
    // The table starts sorted by the name column; onSortIndicators is a static function because it
    // needs no panel state.
    controller_ = std::make_shared<ExtendedDataTableController>(IndicatorsColumns::name, false, &onSortIndicators);
    controller_->setColumns(indicatorColumns());
    builder_ = std::make_shared<IndicatorCellBuilder>(services_, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* themed = new PanelTheme(PanelThemeLevel::level1, buildContent());
    // With a tour service, the themed content is wrapped as the target of the indicators step;
    // otherwise it is added as it is.
    layout->addWidget(services_.tour ? services_.tour->build(FeaturesTourServiceStep::indicators, themed) : themed);
    // Rows load after buildContent, called just above, has made the table.
    updateIndicators();
}

// The subscription is cancelled here because the callback's QPointer is only cleared later, in the
// QObject base destructor.
IndicatorsPanel::~IndicatorsPanel() { contextEvents_.cancel(); }

QWidget* IndicatorsPanel::buildContent() {
    ExtendedDataTableOptions options;
    options.headerRightContent = buildRightToolbar();
    table_ = new ExtendedDataTable(builder_, controller_,
                                   [](const ExtDataRow& row) { return row.as<IndicatorPtr>()->key; }, options);
    // The filter sits on the row list, where the cells are painted, so eventFilter can answer
    // tooltip events.
    table_->rowList()->installEventFilter(this);
    return new PanelBox(table_);
}

QWidget* IndicatorsPanel::buildRightToolbar() {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The stretch pushes the buttons to the right end of the header.
    row->addStretch(1);
    auto toolbarButton = [](IconData icon, TextId text, TextId tooltip, std::function<void(QPointF)> onTap,
                            std::shared_ptr<ClickableItemToggleGroup> group = nullptr) {
        ClickableItemOptions options;
        options.type = ClickableItemType::button;
        options.height = 16;
        options.leftIcon = icon;
        options.text = LocalizedText(text);
        options.tooltip = LocalizedText(tooltip);
        options.onTap = std::move(onTap);
        options.toggleGroup = std::move(group);
        options.paddingh = 4;
        return new ClickableItem(std::move(options));
    };
    QPointer<IndicatorsPanel> self(this);
    newButton_ = toolbarButton(IndicatorIcons::add, TextId::indicatorsNew, TextId::indicatorsNewTooltip, [self](QPointF) {
        // The tap only starts the editor flow; the string labels the launched task.
        if (self) launch(self, self->onNewIndicator(), QStringLiteral("New indicator"));
    });
    activesGroup_ = std::make_shared<ClickableItemToggleGroup>();
    // Index -1 means no button of the group is shown as toggled; each group holds one button, so
    // index 0 means on.
    activesGroup_->setToggleIndex(-1);
    favoritesGroup_ = std::make_shared<ClickableItemToggleGroup>();
    favoritesGroup_->setToggleIndex(-1);
    actives_ = toolbarButton(IndicatorIcons::ssidChart, TextId::indicatorsActives, TextId::indicatorsActivesTooltip,
                             [self](QPointF) { if (self) self->switchActives(); }, activesGroup_);
    favorites_ = toolbarButton(IndicatorIcons::star, TextId::indicatorsFavorites, TextId::indicatorsFavoritesTooltip,
                               [self](QPointF) { if (self) self->switchFavorites(); }, favoritesGroup_);
    row->addWidget(newButton_);
    row->addSpacing(20);
    row->addWidget(actives_);
    row->addSpacing(5);
    row->addWidget(favorites_);
    return bar;
}

void IndicatorsPanel::switchActives() {
    // The flag and the toggled index change together; update repaints the rows already loaded
    // without reloading from the catalogue.
    activesOnly_ = !activesOnly_;
    activesGroup_->setToggleIndex(activesOnly_ ? 0 : -1);
    controller_->update();
}

void IndicatorsPanel::switchFavorites() {
    favoritesOnly_ = !favoritesOnly_;
    favoritesGroup_->setToggleIndex(favoritesOnly_ ? 0 : -1);
    controller_->update();
}

void IndicatorsPanel::updateIndicators() {
    std::vector<ExtDataRowPtr> rows;
    // A fresh row list replaces the controller's old one on each call.
    for (const IndicatorPtr& indicator : services_.indicators->indicators()) rows.push_back(ExtDataRow::of(indicator));
    controller_->setRows(std::move(rows));
}

QCoro::Task<> IndicatorsPanel::onNewIndicator() {
    // A new indicator gets a v1 UUID key and version 1.0, and is editable and not built in; it
    // joins the catalogue only if the editor saves it.
    auto indicator = std::make_shared<Indicator>();
    indicator->key = Uuid::v1();
    indicator->version = QStringLiteral("1.0");
    indicator->editable = true;
    indicator->builtIn = false;
    indicator->needOwnSpace = false;
    QPointer<IndicatorsPanel> self(this);
    // services_ is copied to a local before co_await, so the coroutine does not read a member of a
    // panel that may be destroyed while the dialog is open.
    IndicatorViewsServices services = services_;
    co_await showIndicatorCodeEditor(services, std::move(indicator));
    // Whatever the editor's outcome: a saved script is in the catalogue now.
    if (self) self->updateIndicators();
}

// The ascending flag is not used here. The comparison is case-sensitive, so "Zeta" sorts before
// "alpha", because U+005A is below U+0061.
int IndicatorsPanel::onSortIndicators(bool, const ExtDataColumn& column, const ExtDataRow& a, const ExtDataRow& b) {
    const Indicator& x = *a.as<IndicatorPtr>();
    const Indicator& y = *b.as<IndicatorPtr>();
    if (column.id == IndicatorsColumns::name) return QString::compare(x.name, y.name, Qt::CaseSensitive);
    if (column.id == IndicatorsColumns::author) return QString::compare(x.author, y.author, Qt::CaseSensitive);
    if (column.id == IndicatorsColumns::version) return QString::compare(x.version, y.version, Qt::CaseSensitive);
    // Categories and every button column return 0, which leaves such rows tied.
    return 0;
}

// The toolbar's texts are in the language of the scope the panel was put in.
void IndicatorsPanel::showEvent(QShowEvent* event) {
    // updateGeometry makes each toolbar button's size hint be recomputed now that the panel is
    // shown.
    for (QWidget* button : {static_cast<QWidget*>(newButton_), static_cast<QWidget*>(actives_),
                            static_cast<QWidget*>(favorites_)})
        button->updateGeometry();
    ThemedWidget::showEvent(event);
}

// The button cells' tooltips: the row list paints its cells, so the panel shows their texts.
bool IndicatorsPanel::eventFilter(QObject* watched, QEvent* event) {
    // Only tooltip events on the row list are handled here; all other events go to the base class.
    if (event->type() == QEvent::ToolTip && table_ && watched == table_->rowList()) {
        auto* help = static_cast<QHelpEvent*>(event);
        ExtRowListView* list = table_->rowList();
        const int position = list->positionAt(help->pos());
        ExtendedListRow* row = position >= 0 ? list->rowViewAt(position) : nullptr;
        const QRectF box = position >= 0 ? list->boxRect(position) : QRectF();
        // The help position is made relative to the row's box before cellAt is called; for
        // example, a hover at (130, 85) over a box at (0, 72) asks for (130, 13).
        auto* cell = row ? dynamic_cast<IndicatorButtonCell*>(row->cellAt(QPointF(help->pos()) - box.topLeft())) : nullptr;
        if (cell) QToolTip::showText(help->globalPos(), cell->tooltip().resolve(this), list);
        else QToolTip::hideText();
        // The event is consumed either way, so the row list shows no tooltip of its own; a point
        // not over a button cell hides any tooltip on screen.
        return true;
    }
    return ThemedWidget::eventFilter(watched, event);
}

QWidget* buildIndicatorsDockingItem(const QString& id, const IndicatorViewsServices& services) {
    // Any other id gives null.
    if (id != QLatin1String(IndicatorsPanel::dockingItemId)) return nullptr;
    return new IndicatorsPanel(services);
}

}  // namespace zt
