#pragma once

#include <QPointer>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

#include "core/stream/BroadcastStream.h"
#include "models/portfolios/Portfolio.h"
#include "pages/workspace/charting/trading/TradingPanelsServices.h"
#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/datatable/ExtendedDataTableController.h"

class QLabel;
class QStackedLayout;
class QVBoxLayout;

namespace zt {

class BalanceCellBuilder;
class BrokerConnector;
class ClickableItem;
class ExtendedDataTable;
class ExtendedProgressIndicator;

// One broker's card: its logo at 32 and its name on the level-3 background; a click connects.
// A broker that signs in through an account service when there is none shows dimmed, says so
// under its name ("No account service", on two lines where one does not hold it; the reason in
// full as its tool tip) and takes no click.
class BrokerCardView final : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr int cardWidth = 150;
    static constexpr int cardHeight = 45;
    static constexpr int captionSize = 9;

    BrokerCardView(QString brokerId, QImage logo, std::function<void()> onTap, QWidget* parent = nullptr);
    const QString& brokerId() const { return brokerId_; }
    const QImage& logo() const { return logo_; }
    QSize sizeHint() const override { return {cardWidth, cardHeight}; }

    // No connection without an account service.
    void setNeedsAccountService();
    bool isAvailable() const { return available_; }
    // The line under the name ("" on a card that connects), in the card's language.
    QString caption() const;
    // Why it cannot connect, its tool tip ("" on a card that connects).
    QString reason() const;
    // The box the name and the caption are painted in.
    QRect textBox() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString brokerId_;
    QImage logo_;
    std::function<void()> onTap_;
    bool hovered_ = false;
    bool available_ = true;
};

// The docking panel "brokers": with no broker connected, one card per broker; with one, its logo
// and name, "Disconnect", the accounts drop-down and the selected account's balances.
//
// The accounts load when a broker connects, when the account changes and once when the panel
// opens on a connected broker; the latest started load wins. A failed load shows its message in
// place of the busy indicator; a broker without a selected account shows no balances.
class BrokersPanel final : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr const char* dockingItemId = "brokers";

    explicit BrokersPanel(TradingPanelsServices services, QWidget* parent = nullptr);
    ~BrokersPanel() override;

    bool showsCards() const;
    std::vector<BrokerCardView*> cards() const;
    ExtendedDataTableController& balancesController() const { return *controller_; }
    ExtendedDataTable* balancesTable() const { return table_; }
    // The balances table, under the names the other trading panels use.
    ExtendedDataTableController& controller() const { return *controller_; }
    ExtendedDataTable* table() const { return table_; }
    ClickableItem* disconnectButton() const { return disconnect_; }
    ClickableItem* accountsDropdown() const { return accounts_; }
    bool isLoading() const;
    // The failure shown in place of the busy indicator; "" when none.
    QString failureText() const;
    const std::optional<Portfolio>& selectedAccount() const { return selected_; }
    const std::vector<Portfolio>& accounts() const { return portfolios_; }
    int loadsStarted() const { return loadsStarted_; }

    // Loads the accounts of the connected broker; the latest started load wins.
    void loadPortfolios();
    // Switches the broker to the account, then loads the accounts again.
    void chooseAccount(const Portfolio& account);
    void onDisconnect();

protected:
    void showEvent(QShowEvent* event) override;
    void appearanceChanged() override;

private:
    struct LoadResult {
        std::optional<Portfolio> selected;
        std::vector<Portfolio> accounts;
    };
    static QCoro::Task<> runLoad(QPointer<BrokersPanel> self, BrokersService* brokers, int generation);
    static QCoro::Task<> runChoose(BrokersService* brokers, Portfolio account);
    static QCoro::Task<> runDisconnect(QPointer<BrokersPanel> self, TradingPanelsServices services);
    void applyLoad(int generation, LoadResult result);
    void failLoad(int generation, const QString& message);
    void onBrokersEvent(int type);

    QWidget* buildCards();
    QWidget* buildAccountView();
    void refreshView();
    void refreshHeader();
    void refreshBalances();
    BrokerConnector* currentConnector() const;

    TradingPanelsServices services_;
    StreamSubscription brokerEvents_;
    std::shared_ptr<ExtendedDataTableController> controller_;
    std::shared_ptr<BalanceCellBuilder> builder_;

    QStackedLayout* stack_ = nullptr;
    QWidget* cardsPage_ = nullptr;
    QWidget* accountPage_ = nullptr;
    QWidget* header_ = nullptr;
    QVBoxLayout* headerBox_ = nullptr;
    QLabel* balancesTitle_ = nullptr;
    ExtendedDataTable* table_ = nullptr;
    ExtendedProgressIndicator* busy_ = nullptr;
    QLabel* failure_ = nullptr;
    ClickableItem* disconnect_ = nullptr;
    ClickableItem* accounts_ = nullptr;

    std::optional<Portfolio> selected_;
    std::vector<Portfolio> portfolios_;
    int generation_ = 0;
    int loadsStarted_ = 0;
    bool loading_ = false;
    QString failureMessage_;
};

}  // namespace zt
