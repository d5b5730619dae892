#pragma once

#include <QColor>
#include <QString>
#include <optional>

#include "models/instruments/Ticker.h"
#include "presentation/theming/ThemedWidget.h"
#include "services/metrics/MetricModel.h"

namespace zt {

class AppLocalizations;

// One technical metric in a list: short name with its help mark, value and unit, a strength bar,
// the strength in percent and the signal's label, left to right.
class MetricRow : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr double nameWidth = 150;
    static constexpr double valueWidth = 100;
    static constexpr double percentWidth = 50;
    static constexpr double labelWidth = 80;
    static constexpr double helpSize = 16;

    struct Look {
        double height = 30;
        double spacing = 5;  // inside every edge
        QColor background;
    };

    // Row `index` of its list; without a description it shows the fallback text of its language.
    MetricRow(const BaseMetric& metric, std::optional<QString> description, Ticker ticker, int index,
              QWidget* parent = nullptr);

    // "SMA20" gives "MA20", "MACD Histogram" "MACD Hist", the Bollinger bands their arrows.
    static QString formatMetricName(const QString& name, const AppLocalizations& language);
    // The quote asset for prices, averages and bands, "%" for momentum, volatility and the band
    // width and %B; empty otherwise.
    static QString unitOf(const QString& name, const Ticker& ticker, const AppLocalizations& language);

    QString shortName() const;
    QString valueText() const;
    QString percentText() const;
    QString labelText() const;
    QColor signalColor() const;
    bool hasSignal() const { return signal_.has_value(); }
    // The share of the bar's track that is filled: the strength, or 1 for the faint bar without a
    // signal.
    double barFill() const;
    QString description() const;
    QWidget* helpMark() const { return help_; }
    // Height, spacing and background from the theme: the icon size plus twice the gap, the gap,
    // the level-2 panel colour at 30 % (even rows) or 20 % (odd rows).
    Look look() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The columns, in the row's coordinates.
    QRectF nameRect() const;
    QRectF valueRect() const;
    QRectF barTrackRect() const;
    QRectF percentRect() const;
    QRectF labelRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void appearanceChanged() override;
    void showEvent(QShowEvent* event) override;

private:
    QString name_;
    double value_;
    std::optional<MetricSignal> signal_;
    std::optional<QString> description_;
    Ticker ticker_;
    int index_;
    QWidget* help_;
};

}  // namespace zt
