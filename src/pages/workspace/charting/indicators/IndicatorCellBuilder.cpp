/*
 * Builds the cells of the indicators table, decides which rows and columns pass the filters, and
 * carries out the row actions that the cells' buttons start. Text columns become ExtTextCell and
 * button columns become IndicatorButtonCell, whose tap closure calls one of the on… actions. The
 * visibility and settings buttons appear only while the indicator is placed on the current chart;
 * otherwise an EmptyCell keeps the space. Every placement test goes through contextOf, which asks
 * the indicators service about the current chart on each call, so placement is never cached.
 * Immediate actions end by refreshing the panel's controller, while the dialog actions are
 * coroutines started through launch.
 */
#include "pages/workspace/charting/indicators/IndicatorCellBuilder.h"

#include <QPainter>

#include "core/async/Launch.h"
#include "models/user_context/IndicatorContext.h"
#include "pages/workspace/charting/indicators/IndicatorCodeEditorPanel.h"
#include "pages/workspace/charting/indicators/IndicatorSettingsPanel.h"
#include "pages/workspace/charting/indicators/IndicatorsPanel.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/widgets/dialogs/AlertDialogBox.h"
#include "services/indicators/IndicatorsService.h"

namespace zt {

namespace {

// Slightly wider than a button cell (22); it uses the button height, so a placeholder asks for the
// same height as the button it stands in for.
constexpr double emptyCellWidth = 25;

// An empty space of a fixed width (the visibility and settings cells off the chart).
class EmptyCell final : public ExtCellView {
public:
    QSizeF naturalSize() const override { return {emptyCellWidth, IndicatorButtonCell::height}; }
    // Draws nothing: the cell only reserves space.
    void paint(QPainter&, const QRectF&, const ExtCellPaintState&) const override {}
};

// Every row of this table must hold a non-null IndicatorPtr, because it is dereferenced without a
// check.
const Indicator& indicatorOf(const ExtDataRow& row) { return *row.as<IndicatorPtr>(); }

}  // namespace

// ---- the button cell

IndicatorButtonCell::IndicatorButtonCell(IconData icon, LocalizedText tooltip, const QWidget* context,
                                         std::function<void()> onTap)
    : icon_(icon), tooltip_(std::move(tooltip)), onTap_(std::move(onTap)) {
    // The colours are read once, from the accent panel of the context widget's theme, so an
    // existing cell keeps them until it is rebuilt.
    const PanelThemeData& accent = ApplicationTheme::panelOf(context, PanelThemeLevel::accent);
    background_ = toQColor(accent.backgroundColor);
    color_ = accent.normal.qcolor();
    hoverBackground_ = toQColor(accent.hover.color());
    hoverColor_ = accent.hover.normal().qcolor();
}

void IndicatorButtonCell::paint(QPainter& painter, const QRectF& rect, const ExtCellPaintState& state) const {
    // The button box is always width×height (22×16), centred in the cell whatever the rect's size;
    // a 40×30 rect at the origin gives a box from (9,7) to (31,23).
    const QRectF box(rect.center().x() - width / 2, rect.center().y() - height / 2, width, height);
    // Hover is tested against the drawn box, not the whole cell.
    const bool hovered = state.hovers(box);
    // save/restore keeps the antialiasing, pen and brush from leaking into paintIcon and into
    // later cells.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(hovered ? hoverBackground_ : background_);
    painter.drawRoundedRect(box, 3, 3);
    painter.restore();
    // The icon is drawn at size 13 inside the box, in the colour that matches the hover state.
    paintIcon(painter, icon_, box, 13, hovered ? hoverColor_ : color_);
}

bool IndicatorButtonCell::tap(const QPointF& position, const QRectF& rect) {
    // A tap anywhere in the cell rect counts, not just inside the box; without a callback it
    // returns false, leaving the tap unhandled.
    if (!rect.contains(position) || !onTap_) return false;
    onTap_();
    return true;
}

// ---- the cell builder

IndicatorCellBuilder::IndicatorCellBuilder(IndicatorViewsServices services, IndicatorsPanel* panel)
    : services_(std::move(services)), panel_(panel) {}

// Null when no chart is current or the indicator is not on it; callers use this as the "is placed"
// test.
IndicatorContextPtr IndicatorCellBuilder::contextOf(const Indicator& indicator) const {
    const ChartingContextPtr chart = services_.currentChart();
    return chart ? services_.indicators->getContext(*chart, indicator) : nullptr;
}

void IndicatorCellBuilder::update() {
    // panel_ is a QPointer, so once the panel is destroyed this does nothing.
    if (panel_) panel_->controller().update();
}

// The selected flag is ignored; the colour argument recolours the level1 normal text style used by
// every text cell.
ExtCellPtr IndicatorCellBuilder::build(const QWidget* context, const ExtDataColumn& column, const ExtDataRow& row,
                                       bool, const QColor& color) {
    const IndicatorPtr indicator = row.as<IndicatorPtr>();
    const QString& id = column.id;
    const TextStyle style = ApplicationTheme::panelOf(context, PanelThemeLevel::level1).normal.withColor(
        Color::fromQColor(color));
    if (id == IndicatorsColumns::name) return std::make_unique<ExtTextCell>(indicator->name, style);
    if (id == IndicatorsColumns::version) return std::make_unique<ExtTextCell>(indicator->version, style);
    if (id == IndicatorsColumns::author) return std::make_unique<ExtTextCell>(indicator->author, style);
    if (id == IndicatorsColumns::categories)
        return std::make_unique<ExtTextCell>(indicator->categories.join(QStringLiteral(" | ")), style);
    // The expand column gets a filler cell and no content.
    if (id == IndicatorsColumns::expand) return std::make_unique<ExtFillerCell>();

    // Each closure captures this and the indicator's shared pointer, so the builder must outlive
    // the cells it returns.
    auto button = [&](IconData icon, TextId tooltip, std::function<void()> action) -> ExtCellPtr {
        return std::make_unique<IndicatorButtonCell>(icon, LocalizedText(tooltip), context, std::move(action));
    };
    // Looked up once per build and shared by the add/remove, visibility and settings columns.
    const IndicatorContextPtr placed = contextOf(*indicator);
    if (id == IndicatorsColumns::isFavorite)
        return button(services_.isFavorite(*indicator) ? IndicatorIcons::star : IndicatorIcons::starBorder,
                      TextId::indicatorFavoriteTooltip, [this, indicator] { onSwitchFavoriteIndicator(indicator); });
    if (id == IndicatorsColumns::addRemove)
        return button(placed ? IndicatorIcons::remove : IndicatorIcons::add, TextId::indicatorAddRemoveTooltip,
                      [this, indicator] { onAddRemoveIndicator(indicator); });
    if (id == IndicatorsColumns::isVisible) {
        // An unplaced indicator has no visibility to toggle, so a fixed-width empty cell holds the
        // column.
        if (!placed) return std::make_unique<EmptyCell>();
        return button(placed->isVisible ? IndicatorIcons::visibility : IndicatorIcons::visibilityOff,
                      TextId::indicatorVisibilityTooltip, [this, indicator] { onSwitchVisibilityEditIndicator(indicator); });
    }
    if (id == IndicatorsColumns::settings) {
        if (!placed) return std::make_unique<EmptyCell>();
        return button(IndicatorIcons::settings, TextId::indicatorSettingsTooltip, [this, indicator] {
            // Started with launch against the panel, with a label that names the action.
            launch(panel_.data(), onEditIndicatorSettings(indicator), QStringLiteral("Indicator settings"));
        });
    }
    if (id == IndicatorsColumns::edit)
        return button(IndicatorIcons::code, TextId::indicatorEditTooltip, [this, indicator] {
            launch(panel_.data(), onEditIndicatorCode(indicator), QStringLiteral("Indicator script editor"));
        });
    if (id == IndicatorsColumns::remove)
        return button(IndicatorIcons::deleteIcon, TextId::indicatorDeleteTooltip, [this, indicator] {
            launch(panel_.data(), onDeleteIndicator(indicator), QStringLiteral("Indicator deletion"));
        });
    // Unknown column ids yield no cell.
    return nullptr;
}

// For example, the text "  RSI Fast" with the filter " rsi " compares "rsi fast" against "rsi" and
// passes.
bool IndicatorCellBuilder::filterIncludeText(const QString& text, const QString& filter) {
    const QString wanted = filter.trimmed().toLower();
    return wanted.isEmpty() || text.trimmed().toLower().contains(wanted);
}

QString IndicatorCellBuilder::categoriesFilterText(const Indicator& indicator) {
    return indicator.categories.join(QLatin1Char(' '));
}

// Columns without text (buttons, expand) never exclude a row.
bool IndicatorCellBuilder::filterIncludeColumn(const ExtDataColumn& column, const ExtDataRow& row) {
    const Indicator& indicator = indicatorOf(row);
    const QString filter = column.filterText();
    if (column.id == IndicatorsColumns::name) return filterIncludeText(indicator.name, filter);
    if (column.id == IndicatorsColumns::version) return filterIncludeText(indicator.version, filter);
    if (column.id == IndicatorsColumns::author) return filterIncludeText(indicator.author, filter);
    if (column.id == IndicatorsColumns::categories) return filterIncludeText(categoriesFilterText(indicator), filter);
    return true;
}

bool IndicatorCellBuilder::filterIncludeRow(const ExtDataRow& row) {
    // Without a panel there are no toggles to read, so every row passes.
    if (!panel_) return true;
    const Indicator& indicator = indicatorOf(row);
    // "Actives only" keeps just the rows placed on the current chart, and it is re-evaluated on
    // each call.
    if (panel_->activesOnly() && !contextOf(indicator)) return false;
    if (panel_->favoritesOnly() && !services_.isFavorite(indicator)) return false;
    return true;
}

// ---- row actions

void IndicatorCellBuilder::onAddRemoveIndicator(const IndicatorPtr& indicator) {
    const ChartingContextPtr chart = services_.currentChart();
    if (!chart) return;
    // Toggles placement: an existing context is removed; otherwise a new one is built from the
    // key, author, name and version and added with needOwnSpace.
    if (const IndicatorContextPtr placed = services_.indicators->getContext(*chart, *indicator)) {
        services_.indicators->removeContext(*chart, placed);
    } else {
        auto context =
            std::make_shared<IndicatorContext>(indicator->key, indicator->author, indicator->name, indicator->version);
        services_.indicators->addContext(*chart, std::move(context), indicator->needOwnSpace);
    }
    update();
}

void IndicatorCellBuilder::onSwitchFavoriteIndicator(const IndicatorPtr& indicator) {
    services_.switchFavorite(*indicator);
    update();
}

void IndicatorCellBuilder::onSwitchVisibilityEditIndicator(const IndicatorPtr& indicator) {
    const IndicatorContextPtr placed = contextOf(*indicator);
    if (!placed) return;
    // The flag is flipped in place on the shared context, then the service's updateContext runs
    // before the panel refresh.
    placed->isVisible = !placed->isVisible;
    services_.indicators->updateContext();
    update();
}

QCoro::Task<> IndicatorCellBuilder::onEditIndicatorSettings(IndicatorPtr indicator) {
    // services_ is copied into the coroutine frame before the first suspension, so the dialog
    // works from its own copy.
    IndicatorViewsServices services = services_;
    co_await showIndicatorSettings(services, std::move(indicator));
}

QCoro::Task<> IndicatorCellBuilder::onEditIndicatorCode(IndicatorPtr indicator) {
    IndicatorViewsServices services = services_;
    co_await showIndicatorCodeEditor(services, std::move(indicator));
}

QCoro::Task<> IndicatorCellBuilder::onDeleteIndicator(IndicatorPtr indicator) {
    IndicatorViewsServices services = services_;
    // Held now so that the list refresh after the dialogs is skipped if the panel closed in the
    // meantime.
    QPointer<IndicatorsPanel> panel = panel_;
    // Built-in indicators are never deleted: the user gets an OK dialog and the task ends.
    if (indicator->builtIn) {
        co_await showOkDialog(*services.host, LocalizedText(TextId::indicatorCannotDelete),
                              LocalizedText(TextId::indicatorCannotDeleteText));
        co_return;
    }
    YesNoDialogOptions question;
    question.text = LocalizedText(TextId::indicatorDeleteQuestion);
    // Any answer other than yes ends the task with nothing changed.
    if (!co_await showYesNoDialog(*services.host, QString(), std::move(question))) co_return;
    // Off the current chart first; other charts keep their copies.
    if (const ChartingContextPtr chart = services.currentChart())
        if (const IndicatorContextPtr placed = services.indicators->getContext(*chart, *indicator))
            services.indicators->removeContext(*chart, placed);
    // The indicator is deleted only after it has been taken off the current chart; the panel then
    // reloads its list.
    services.indicators->deleteIndicator(indicator);
    if (panel) panel->updateIndicators();
}

}  // namespace zt
