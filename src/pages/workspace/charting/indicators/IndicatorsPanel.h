#pragma once

#include <QPointer>
#include <memory>
#include <qcoro/qcorotask.h>

#include "core/stream/BroadcastStream.h"
#include "pages/workspace/charting/indicators/IndicatorViewsServices.h"
#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/datatable/ExtendedDataTableController.h"

namespace zt {

class ClickableItem;
class ClickableItemToggleGroup;
class ExtendedDataTable;
class IndicatorCellBuilder;

// The columns of the indicators panel.
namespace IndicatorsColumns {
inline const QString name = QStringLiteral("NAME");
inline const QString version = QStringLiteral("VERSION");
inline const QString author = QStringLiteral("AUTHOR");
inline const QString categories = QStringLiteral("CATEGORIES");
inline const QString isFavorite = QStringLiteral("IS_FAVORITE");
inline const QString addRemove = QStringLiteral("ADD_REMOVE");
inline const QString isVisible = QStringLiteral("IS_VISIBLE");
inline const QString settings = QStringLiteral("SETTINGS");
inline const QString expand = QStringLiteral("EXPAND");
inline const QString edit = QStringLiteral("EDIT");
inline const QString remove = QStringLiteral("DELETE");
}  // namespace IndicatorsColumns

// The docking panel "indicators": the indicator catalogue in a sortable, filterable table, where
// the user puts an indicator on the current chart or takes it off, shows or hides it, opens its
// settings, marks favourites, creates a script, edits one and deletes one.
//
// Rows are reloaded from the catalogue only after a new script and after a deletion; every other
// change (a row action, a filter toggle, a context event from anywhere) repaints the rows.
class IndicatorsPanel : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr const char* dockingItemId = "indicators";

    explicit IndicatorsPanel(IndicatorViewsServices services, QWidget* parent = nullptr);
    ~IndicatorsPanel() override;

    ExtendedDataTableController& controller() const { return *controller_; }
    ExtendedDataTable* table() const { return table_; }
    IndicatorCellBuilder& cellBuilder() const { return *builder_; }
    ClickableItem* newButton() const { return newButton_; }
    ClickableItem* activesButton() const { return actives_; }
    ClickableItem* favoritesButton() const { return favorites_; }

    bool activesOnly() const { return activesOnly_; }
    bool favoritesOnly() const { return favoritesOnly_; }
    void switchActives();
    void switchFavorites();

    // One row per catalogue indicator, in catalogue order, then sorted.
    void updateIndicators();
    // A new indicator in the script editor; the rows are reloaded when the editor has closed.
    QCoro::Task<> onNewIndicator();

    // Names, versions and authors by UTF-16 code units; other columns compare equal.
    static int onSortIndicators(bool ascending, const ExtDataColumn& column, const ExtDataRow& a,
                                const ExtDataRow& b);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildContent();
    QWidget* buildRightToolbar();

    IndicatorViewsServices services_;
    std::shared_ptr<ExtendedDataTableController> controller_;
    std::shared_ptr<IndicatorCellBuilder> builder_;
    ExtendedDataTable* table_ = nullptr;
    ClickableItem* newButton_ = nullptr;
    ClickableItem* actives_ = nullptr;
    ClickableItem* favorites_ = nullptr;
    std::shared_ptr<ClickableItemToggleGroup> activesGroup_;
    std::shared_ptr<ClickableItemToggleGroup> favoritesGroup_;
    bool activesOnly_ = false;
    bool favoritesOnly_ = false;
    StreamSubscription contextEvents_;
};

// The view of the docking item of that id, or none for another id.
QWidget* buildIndicatorsDockingItem(const QString& id, const IndicatorViewsServices& services);

}  // namespace zt
