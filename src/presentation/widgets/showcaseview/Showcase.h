#pragma once

#include "presentation/theming/ApplicationThemeData.h"
#include "presentation/widgets/showcaseview/TooltipPosition.h"

#include <QColor>
#include <QMarginsF>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace zt {

class ClockTimer;
class ShowCaseWidget;
class ShowcaseOverlay;

struct ShowcaseOptions {
    QString key;                 // the step's key in the tour
    QWidget* child = nullptr;    // the target
    QWidget* content = nullptr;  // the tooltip content
    double height = 400;
    double width = 350;
    TooltipPosition tooltipPosition = TooltipPosition::bottom;
    BorderRadius targetBorderRadius = BorderRadius::all(3);
    QMarginsF targetPadding{4, 4, 4, 4};
    QColor overlayColor = QColor::fromRgba(0xFF9E9E9E);
    double overlayOpacity = 0.75;
    // Runs when the tour leaves this step through next or completed.
    std::function<void()> onComplete;
};

// One step of a tour, wrapped around its target. While it is the active step of the running
// tour, its overlay covers the window: a grey layer with a rounded hole over the target, and the
// tooltip content beside it. A tap on the grey layer or on the target moves on after 300 ms.
class Showcase : public QWidget {
    Q_OBJECT
public:
    explicit Showcase(ShowcaseOptions options, QWidget* parent = nullptr);
    ~Showcase() override;

    static constexpr int tapDelayMs = 300;

    const QString& key() const { return options_.key; }
    const ShowcaseOptions& options() const { return options_; }
    QWidget* target() const { return options_.child; }
    // Whether the target is on screen (a target in a hidden tab or page is not).
    bool isTargetShown() const;
    bool isActive() const { return active_; }
    bool isTooltipDismissed() const { return tooltipDismissed_; }
    // The step's overlay; none until the step has been shown under a tour.
    ShowcaseOverlay* overlay() const;

    // A tap on the grey layer or the target: after the delay the tour moves on, once, if this
    // step is still the active one.
    void nextIfAny();
    // Runs the completion hook; an error is logged.
    void runOnComplete();

protected:
    bool event(QEvent* event) override;

private:
    void attach();
    void updateActive();

    ShowcaseOptions options_;
    QPointer<ShowCaseWidget> root_;
    QPointer<ShowcaseOverlay> overlay_;
    bool active_ = false;
    bool tooltipDismissed_ = false;
    std::vector<std::unique_ptr<ClockTimer>> taps_;
};

}  // namespace zt
