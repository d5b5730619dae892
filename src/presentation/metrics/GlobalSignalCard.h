#pragma once

#include <QColor>
#include <vector>

#include "presentation/theming/LocalizedText.h"
#include "presentation/theming/ThemedWidget.h"
#include "services/metrics/MetricModel.h"

namespace zt {

// A radar of up to seven signals with a gauge of the main signal's strength, in the rising-candle
// colour, or the falling one when the main signal sells. Fewer than three signals show nothing.
class GlobalSignalCard : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr int cardWidth = 200;
    static constexpr int cardHeight = 230;
    static constexpr int maxDrawn = 7;
    static constexpr double gaugeWidth = 20;
    static constexpr double gaugeHeight = 160;
    static constexpr double gaugeGap = 16;

    GlobalSignalCard(LocalizedText title, GlobalSignal main, std::vector<GlobalSignal> signalList,
                     QWidget* parent = nullptr);

    bool isEmpty() const { return drawn_.empty(); }
    // The strongest signals, strongest first, at most seven: a sorted copy of the given list.
    const std::vector<GlobalSignal>& drawnSignals() const { return drawn_; }
    QColor color() const;
    QString title() const { return title_.resolve(this); }
    // The gauge's filled height and its text ("45.67%").
    double gaugeFill() const { return gaugeHeight * main_.signal().strength(); }
    QString gaugeText() const;

    // 0 for a full sell, 0.5 for no strength, 1 for a full buy.
    static double cornerValue(const MetricSignal& signal);
    // The name cut to 8 characters and "..." when longer, upper-cased.
    static QString cornerLabel(const QString& name);

    // The radar's and the gauge's boxes, in the card's coordinates.
    QRectF radarRect() const;
    QRectF gaugeRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintRadar(QPainter& painter, const QRectF& box) const;

    LocalizedText title_;
    GlobalSignal main_;
    std::vector<GlobalSignal> drawn_;
};

}  // namespace zt
