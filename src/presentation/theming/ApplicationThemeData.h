#pragma once

#include "presentation/theming/TextStyle.h"

#include <QMargins>
#include <QSizeF>
#include <array>
#include <cstdint>
#include <memory>

namespace zt {

// The shared corner radius of panels, boxes and check boxes, all four corners equal.
struct BorderRadius {
    double topLeft = 0, topRight = 0, bottomRight = 0, bottomLeft = 0;
    static BorderRadius all(double r) { return {r, r, r, r}; }
    bool operator==(const BorderRadius&) const = default;
};

// Application-wide colours and sizes.
class ApplicationThemeData {
public:
    ApplicationThemeData(Color backgroundColor, Color tabsAreaColor, Color dividerColor, double radius = 3,
                         double gap = 5, double margin = 4, double padding = 2);

    Color backgroundColor;
    Color tabsAreaColor;
    Color dividerColor;
    double radius;
    double gap;
    double margin;
    double padding;

    // Made once per record and shared by every view that asks.
    const std::shared_ptr<const QSizeF>& prebuiltGap() const { return prebuiltGap_; }
    const std::shared_ptr<const QMarginsF>& prebuiltMargin() const { return prebuiltMargin_; }
    const std::shared_ptr<const double>& prebuiltRadius() const { return prebuiltRadius_; }
    const std::shared_ptr<const BorderRadius>& prebuiltBorderRadius() const { return prebuiltBorderRadius_; }

    static Color successColor() { return colorFromArgb(0xFF60E7AA); }

    ApplicationThemeData copyWith(Color backgroundColor, Color tabsAreaColor, Color dividerColor) const;
    ApplicationThemeData lerp(const ApplicationThemeData& other, double t) const;

private:
    void prebuild();

    std::shared_ptr<const QSizeF> prebuiltGap_;
    std::shared_ptr<const QMarginsF> prebuiltMargin_;
    std::shared_ptr<const double> prebuiltRadius_;
    std::shared_ptr<const BorderRadius> prebuiltBorderRadius_;
};

// Transparent colours and the default sizes; made at first use.
const ApplicationThemeData& defaultApplicationTheme();

// Text styles of charts and gadgets, all in the accent colour.
struct ChartThemeData {
    TextStyle title;
    TextStyle subtitle;
    TextStyle label;
    TextStyle caption;
    TextStyle tiny;
    TextStyle value;
    TextStyle body;
    static constexpr int defaultWeight = 400;
    static constexpr double defaultSize = 12;

    ChartThemeData lerp(const ChartThemeData& other, double t) const;
};

// Candle colours: neutral, up (also buy, long, profit) and down (sell, short, loss).
struct CandleSticksThemeData {
    Color neutralColor;
    Color upColor;
    Color downColor;

    static CandleSticksThemeData light();
    static CandleSticksThemeData dark();
};

// A fixed palette of eight colours; past the eighth, random colours near the fourth.
class ChartColorScheme {
public:
    explicit ChartColorScheme(std::array<uint32_t, 8> colors) : colors_(colors) {}
    const std::array<uint32_t, 8>& colors() const { return colors_; }
    Color getAt(int index) const;

    static const ChartColorScheme& assets();
    static const ChartColorScheme& seasonal();

private:
    std::array<uint32_t, 8> colors_;
};

}  // namespace zt
