#pragma once

#include "models/assets/AbstractAsset.h"
#include "presentation/gadgets/GadgetWidget.h"
#include "presentation/gadgets/JournalAssetsModel.h"
#include "presentation/widgets/datatable/ExtCellBuilder.h"

#include <QPointer>

#include "presentation/gadgets/JournalAssetsRing.h"
#include "presentation/widgets/datatable/ExtendedDataTable.h"
#include <memory>
#include <optional>

namespace zt {

class ExtendedDataTable;
class ExtendedDataTableController;
class JournalAssetsRing;

// The balances of the connected account: a ring of how its available value spreads over the
// assets in the user's currency, beside a table of every balance. Pointing at a row or a section
// widens that asset's section. The account is asked again when the gadget is shown and when the
// broker or account changes; the latest answer wins. No settings, no period.
class GadgetJournalAssets : public GadgetWidget {
    Q_OBJECT
public:
    static constexpr const char* type = "GadgetJournalAssets";

    // The cells of the gadget's table (not the brokers panel's): the asset, its amounts, its
    // total in the user's currency ("—" without a rate) and its shares of the total (0% of an
    // empty total).
    class BalanceCellBuilder final : public ExtCellBuilder {
    public:
        explicit BalanceCellBuilder(QString currencySymbol) : currencySymbol_(std::move(currencySymbol)) {}
        ExtCellPtr build(const QWidget* context, const ExtDataColumn& column, const ExtDataRow& row, bool selected,
                         const QColor& color) override;
        // The seven columns; the converted total titled with the currency's symbol.
        static std::vector<ExtDataColumnPtr> columns(const QString& currencySymbol);
        // Ascending comparison of two rows; a total without rate and a share of an empty total
        // sort after every number in both directions.
        static int compare(bool ascending, const ExtDataColumn& column, const ExtDataRow& first,
                           const ExtDataRow& second);

    private:
        QString currencySymbol_;
    };

    GadgetJournalAssets(EditableLayoutItemPtr item, std::shared_ptr<JournalSectionContext> section,
                        GadgetEnvironment environment, QWidget* parent = nullptr);
    ~GadgetJournalAssets() override;

    // Asks the account for its balances (what showing the gadget and an account change do).
    void requestAssets();
    enum class View { none, progress, error, notConnected, content };
    View view() const { return view_; }
    const std::vector<JournalAssetRow>& rows() const { return rows_; }
    JournalAssetsRing* ring() const { return ring_; }
    ExtendedDataTable* table() const { return table_; }
    const std::shared_ptr<ExtendedDataTableController>& controller() const { return controller_; }
    // The row whose section is widened; -1 for none.
    int hoveredRow() const { return hoveredRow_; }
    void setHoveredRow(int row);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showBalances(const std::vector<Balance>& balances);
    void showError();
    void showNotConnected();

    std::optional<CurrencyAsset> currency_;
    std::vector<JournalAssetRow> rows_;
    std::shared_ptr<ExtendedDataTableController> controller_;
    QPointer<JournalAssetsRing> ring_;
    QPointer<ExtendedDataTable> table_;
    View view_ = View::none;
    int hoveredRow_ = -1;
    // The latest request; an answer to an earlier one is dropped.
    quint64 request_ = 0;
};

}  // namespace zt
