#pragma once

#include "core/enums/EnumInfo.h"
#include "models/instruments/Instrument.h"
#include "presentation/theming/ThemedWidget.h"

#include <QPointer>
#include <functional>

class QVBoxLayout;

namespace zt {

class BrokerConnector;
class BrokersService;
class ClickableItem;

// add: the selector stays open for many picks; single: it closes its dialog after one.
ZT_ENUM(TickerSelectorType, add, single)

// "TickerSelectorType.add", "TickerSelectorType.single".
QString tickerSelectorTypeText(TickerSelectorType type);

using TickerSelectedCallback = std::function<void(const InstrumentPtr& instrument)>;

// Picks instruments in two steps: a broker card, then a searchable, sortable table of the loaded
// instruments whose button hands a row's instrument to onSelected. Inside an ExtendedDialog the
// "Go back" control sits in the dialog's title bar, elsewhere in a row above the step.
class TickerSelectorDialog : public ThemedWidget {
    Q_OBJECT
public:
    enum class Step { brokers, tickers };
    static constexpr int fadeMs = 600;

    struct Options {
        // The cross-fade between the steps; 0 switches at once.
        int fadeMs = TickerSelectorDialog::fadeMs;
    };

    TickerSelectorDialog(BrokersService& brokers, TickerSelectedCallback onSelected, TickerSelectorType type,
                         Options options, QWidget* parent = nullptr);
    TickerSelectorDialog(BrokersService& brokers, TickerSelectedCallback onSelected, TickerSelectorType type,
                         QWidget* parent = nullptr)
        : TickerSelectorDialog(brokers, std::move(onSelected), type, Options{}, parent) {}

    TickerSelectorType type() const { return type_; }
    Step step() const { return step_; }
    BrokerConnector* chosenConnector() const { return chosen_; }
    // The panel of the current step.
    QWidget* stepPanel() const { return panel_; }
    // The row above the step (empty inside a dialog).
    QWidget* navigationRow() const { return navigation_; }
    // The "Go back" control of the navigation row, when it shows one.
    ClickableItem* goBackButton() const { return goBack_; }

    // A tap on a broker card: the connector is the chosen one and the tickers step shows.
    void showTickers(BrokerConnector* connector);
    // "Go back": the brokers step again.
    void showBrokers();

    // The key of the title-bar action: "Go back" in the active language.
    QString goBackKey() const;

protected:
    // Inside a dialog the "Go back" control moves to its title bar, known once shown.
    void showEvent(QShowEvent* event) override;

private:
    void setStep(Step step);
    void rebuildNavigation();
    ClickableItem* makeGoBack();
    void onPicked(const InstrumentPtr& instrument);

    BrokersService& brokers_;
    TickerSelectedCallback onSelected_;
    TickerSelectorType type_;
    Options options_;
    Step step_ = Step::brokers;
    BrokerConnector* chosen_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    QWidget* navigation_ = nullptr;
    QPointer<ClickableItem> goBack_;
    QWidget* panel_ = nullptr;
};

}  // namespace zt
