#pragma once

#include <optional>
#include <vector>

#include "core/enums/EnumInfo.h"
#include "presentation/theming/ThemedWidget.h"
#include "services/metrics/MetricModel.h"

namespace zt {

class TextView;

// One performance figure: its label, an arrow and the value in percent, green from 0 up, red
// below (or without a number).
class PerformanceTile : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr int minWidth = 100;
    static constexpr int maxWidth = 120;
    static constexpr int tileHeight = 46;

    PerformanceTile(QString label, std::optional<double> value, QWidget* parent = nullptr);

    const QString& label() const { return label_; }
    // "1.25%", or "—" without data.
    QString valueText() const;
    bool hasValue() const { return value_.has_value(); }
    bool isUp() const { return value_ && *value_ >= 0; }
    // The value's colour: green, red, or the normal text colour without data.
    QColor valueColor() const;

    QSize sizeHint() const override { return {maxWidth, tileHeight}; }
    QSize minimumSizeHint() const override { return {minWidth, tileHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    std::optional<double> value_;
};

ZT_ENUM(PerformanceAlignment, start, spaceBetween)

// "Performance" over the six tiles 1W, 1M, 3M, 6M, YTD and 1Y: one row from 600 px wide, wrapped
// rows below that.
class PerformanceWidget : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 6;
    static constexpr int oneRowWidth = 600;

    PerformanceWidget(const PerformanceMetrics& metrics, PerformanceAlignment alignment, QWidget* parent = nullptr);

    const std::vector<PerformanceTile*>& tiles() const { return tiles_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The tiles' boxes for the width, and the height they take.
    std::vector<QRect> place(int width, int* height) const;

    PerformanceAlignment alignment_;
    TextView* title_;
    std::vector<PerformanceTile*> tiles_;
};

}  // namespace zt
