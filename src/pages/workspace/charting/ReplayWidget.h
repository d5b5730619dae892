#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/tradingwidget/trading_widget/TradingWidgetController.h"

namespace zt {

// The bar replay controls of one chart: "Replay" on or off and, while on, the mode menu
// ("Select Moment", "Random"), play or pause, one step back or forward and the speed menu. The
// replay itself is the chart's replay engine, reached through the controller.
class ReplayWidget : public ThemedWidget {
    Q_OBJECT
public:
    // A whole number drawn uniformly from 0 to max.
    using RandomSource = std::function<qint64(qint64 max)>;
    static const std::vector<double>& speeds();
    // "0.5x", "1.0x", ... "10.0x".
    static QString speedText(double speed);

    // No random source: a fresh unseeded draw each time.
    explicit ReplayWidget(TradingWidgetControllerPtr controller, RandomSource random = {}, QWidget* parent = nullptr);

    ClickableItem* replayButton() const { return replay_; }
    ClickableItem* modeMenu() const { return mode_; }
    ClickableItem* playPauseButton() const { return playPause_; }
    ClickableItem* stepBackButton() const { return stepBack_; }
    ClickableItem* stepForwardButton() const { return stepForward_; }
    ClickableItem* speedMenu() const { return speed_; }

    // Short of room, "Replay" and the mode menu show their icons alone, their labels as tooltips.
    void setCompact(bool compact);
    bool isCompact() const { return compact_; }
    // The width of the controls with every label shown.
    int fullWidth() const;

    // What the controls do.
    void onReplayTap();
    void onModeChosen(const QString& label);
    void onSpeedChosen(double speed);
    // Starts at a random moment at least 10 timeframes after the oldest loaded candle and at
    // least one before the newest; over 10 timeframes or fewer, at the oldest; nothing
    // without candles.
    void startAtRandom();

signals:
    // The controls were made anew (a tap, a choice, another language, compact or not).
    void rebuilt();

protected:
    void paintEvent(QPaintEvent*) override;
    void appearanceChanged() override;
    // Shown in a scope of another language than the one it was built in: built again.
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void onModeChange(ReplayMode mode);
    QString modeLabel(ReplayMode mode) const;

    TradingWidgetControllerPtr controller_;
    RandomSource random_;
    QString builtLanguage_;
    bool compact_ = false;
    std::shared_ptr<ClickableItemToggleGroup> toggle_;
    ClickableItem* replay_ = nullptr;
    ClickableItem* mode_ = nullptr;
    ClickableItem* playPause_ = nullptr;
    ClickableItem* stepBack_ = nullptr;
    ClickableItem* stepForward_ = nullptr;
    ClickableItem* speed_ = nullptr;
};

}  // namespace zt
