#pragma once

#include "core/stream/BroadcastStream.h"
#include "core/system/Clock.h"
#include "l10n/ThreeLanguageText.h"
#include "models/instruments/Instrument.h"
#include "pages/workspace/screener/ScreenerServices.h"
#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/datatable/ExtendedDataTableController.h"

#include <QPointer>
#include <chrono>
#include <limits>
#include <memory>
#include <qcoro/qcorotask.h>
#include <unordered_map>

class QVBoxLayout;

namespace zt {

class ExtCellBuilder;
class ExtendedDataTable;
struct ExtRowVisibility;
template <typename T>
class CompositeObservableList;

// The columns of the screener.
namespace ScreenerColumns {
inline const QString icon = QStringLiteral("ICON");
inline const QString symbol = QStringLiteral("SYMBOL");
inline const QString fullName = QStringLiteral("FULLNAME");
inline const QString broker = QStringLiteral("BROKER");
inline const QString exchange = QStringLiteral("EXCHANGE");
inline const QString category = QStringLiteral("CATEGORY");
inline const QString last = QStringLiteral("LAST");
inline const QString chg = QStringLiteral("CHG");
inline const QString chgp = QStringLiteral("CHGP");
inline const QString vol = QStringLiteral("VOL");
inline const QString expand = QStringLiteral("EXPAND");
inline const QString add = QStringLiteral("ADD");
}  // namespace ScreenerColumns

namespace ScreenerTexts {
// On the headers of the statistics columns: statistics come for the rows shown so far only.
inline constexpr ThreeLanguageText sortsArrivedFigures{
    "The sort covers the instruments whose figures have arrived: those shown on screen so far.",
    "Le tri porte sur les instruments dont les chiffres sont arrivés : ceux déjà affichés à l'écran.",
    "La ordenación abarca los instrumentos cuyas cifras han llegado: los ya mostrados en pantalla."};
}  // namespace ScreenerTexts

// The colours of the value cells by the change's sign: green above 0, red below 0 or for a
// change that is not a number, the row colour at 0; darker shades in the selected row.
QColor screenerValueColor(double change, bool selected, const QColor& rowColor);

// The screener's table: every loaded instrument with live statistics for the rows on screen
// only. A row coming into view subscribes its instrument once; leaving the view, or the view
// going away, unsubscribes it. Statistics repaint their row at once and re-sort the table at
// most once per resortInterval.
class ScreenerGrid : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds resortInterval{150};

    explicit ScreenerGrid(ScreenerServices services, QWidget* parent = nullptr);
    ~ScreenerGrid() override;

    // None until the instruments are loaded.
    ExtendedDataTable* table() const { return table_; }
    ExtendedDataTableController& controller() const { return *controller_; }
    // The instruments whose statistics the grid holds.
    std::vector<InstrumentPtr> subscribedInstruments() const;
    int sortCount() const { return sortCount_; }

    // The comparison of two rows for a column: texts by UTF-16 code units, numbers numerically
    // with −0 before +0 and NaN after every number; unknown ids compare equal.
    static int onSortTickers(bool ascending, const ExtDataColumn& column, const ExtDataRow& a, const ExtDataRow& b);
    // A row's key for a column, ordering the rows as onSortTickers does; whole sorts read each
    // row once through it.
    static ExtSortKey sortKey(bool ascending, const ExtDataColumn& column, const ExtDataRow& row);
    static int compareNumbers(double a, double b);

    // The screener's add action: appends the instrument to the current watch list unless the list
    // holds it already.
    void onAddTicker(const InstrumentPtr& instrument);

    // Rows coming into and going out of view.
    void onRowVisibilityChanged(const ExtDataRowPtr& row, const ExtRowVisibility& info);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QCoro::Task<> load();
    void showTable();
    void rebuildRows();
    void onStatistics(const InstrumentPtr& instrument);
    void requestSort();
    void sortNow();
    void unsubscribeAll();

    ScreenerServices services_;
    QVBoxLayout* layout_ = nullptr;
    QWidget* spinner_ = nullptr;
    std::shared_ptr<ExtendedDataTableController> controller_;
    std::shared_ptr<ExtCellBuilder> builder_;
    ExtendedDataTable* table_ = nullptr;
    CompositeObservableList<InstrumentPtr>* instruments_ = nullptr;
    StreamSubscription changes_;
    // Rows keep their identity across rebuilds, so visibility and selection follow them.
    std::unordered_map<const Instrument*, ExtDataRowPtr> rows_;
    std::unordered_map<const Instrument*, std::pair<InstrumentPtr, StreamSubscription>> subscriptions_;
    std::unique_ptr<ClockTimer> sortTimer_;
    qint64 lastSortMs_ = std::numeric_limits<qint64>::min() / 2;
    int sortCount_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zt
