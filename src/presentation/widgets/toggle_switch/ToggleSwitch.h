#pragma once

#include "presentation/theming/ApplicationThemeData.h"
#include "presentation/theming/LocalizedText.h"
#include "presentation/theming/ThemedWidget.h"

#include <QLinearGradient>
#include <QVariantAnimation>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zt {

// Paints a border of the given width along a rounded rectangle with a gradient: the region
// between the rectangle and the same rectangle shrunk by the width.
struct CustomBorderPaint {
    double width = 0;
    double radius = 3;
    QLinearGradient gradient;

    void paint(QPainter& painter, const QRectF& area) const;
};

// Lays out children in a row: fixed children take their width; flexible ones take theirs while
// the room holds them, and shrink in proportion when it does not.
struct RowToColumn {
    struct Child {
        double width = 0;
        bool flexible = false;
    };
    static std::vector<QRectF> layout(const std::vector<Child>& children, double available, double height);
};

namespace Utils {
// The width at the index in the list.
double calculateWidth(const QWidget* context, const std::vector<double>& widths, int index);
}  // namespace Utils

struct ToggleSwitchOptions {
    // Background of the selected segment, a gradient from top left to bottom right; a single
    // colour is repeated.
    std::vector<Color> activeBackground;
    // Label colour of the selected segment; the accent panel's text colour when none.
    std::optional<Color> activeForeground;
    Color inactiveBackground;
    Color inactiveForeground;
    std::vector<LocalizedText> labels;
    int itemCount = 0;
    // Maximum width of each segment.
    std::vector<double> itemWidths;
    int selectedIndex = 0;
    std::function<void(int)> onToggled;
    // Asked before a change; true cancels it.
    std::function<QCoro::Task<bool>(int)> vetoToggle;
};

// A segmented control: a row of labelled segments, one of them selected. A tap selects its
// segment unless the owner vetoes it; when taps overlap only the latest one's answer counts.
class ToggleSwitch : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr double switchHeight = 40;
    static constexpr double cornerRadius = 3;
    static constexpr double fontSize = 11;
    static constexpr double paddingH = 10;
    static constexpr int animationMs = 300;
    static constexpr double dividerMargin = 8;
    static constexpr QRgb dividerColor = 0x4DFFFFFF;

    explicit ToggleSwitch(ToggleSwitchOptions options, QWidget* parent = nullptr);

    // The caller's new configuration; the selection is clamped to the segment count.
    void setOptions(ToggleSwitchOptions options);
    const ToggleSwitchOptions& options() const { return options_; }
    int selectedIndex() const { return options_.selectedIndex; }
    int segmentCount() const { return totalSwitches_; }

    // Segments and dividers in their row order: segment k at 2k, divider k (after segment k)
    // at 2k + 1.
    std::vector<QRectF> childRects() const;
    QRectF segmentRect(int index) const;
    BorderRadius segmentCorners(int index) const;
    bool isDividerVisible(int index) const;
    QColor labelColor(int index) const;
    // How much of the active look segment k shows now (0..1).
    double activeFraction(int index) const;
    QVariantAnimation* animation() { return &animation_; }

    // A tap on segment k: asks the veto, then selects and reports.
    void tap(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void clamp();
    void select(int index);
    QLinearGradient activeGradient(const QRectF& rect, double opacity) const;
    Color activeLabelColor() const;

    ToggleSwitchOptions options_;
    std::vector<Color> borderColor_;
    double borderWidth_ = 0;
    int totalSwitches_ = 0;
    int previousIndex_ = -1;
    int tapGeneration_ = 0;
    QVariantAnimation animation_;
};

}  // namespace zt
