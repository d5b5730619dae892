#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/enums/EnumInfo.h"

class QWidget;

namespace zt {

class ChartingSectionContext;
class DockingController;
class ShowCaseWidget;

// The steps of the features tour, in their order.
ZT_ENUM(FeaturesTourServiceStep, connect_user, charting_add_ticker, charting_connect_broker, charting_tooling,
        charting_create_order, journal_access, indicators)

// The guided tour of the main features. It holds one key per step, made once: a target built
// before a tour starts carries the key the tour runs with. Leaving steps 1, 2 and 6 brings the
// next step's panel to the front of its docking tabs; a step whose target is not on screen once
// the layout has settled is passed over, so that the tour never waits on a view that is not there.
class FeaturesTourService {
public:
    // The charting section of the user's workspace, whose docking layout holds the panels the
    // tour brings forward; none: no tab is selected.
    using ChartingSectionSource = std::function<std::shared_ptr<ChartingSectionContext>()>;

    explicit FeaturesTourService(ChartingSectionSource chartingSection = {});
    ~FeaturesTourService();

    const QStringList& stepKeys() const { return keys_; }
    QString keyOf(FeaturesTourServiceStep step) const;

    // Starts the tour of the tour root above the view with the seven step keys.
    // ShowCaseContextError when no tour root stands above it.
    void start(const QWidget* context);
    // The view wrapped as the target of the step (a Showcase under the step's key), with the
    // step's card: its picture, title, text, number out of seven, "Next" ("Done" on the last step)
    // and a close control.
    QWidget* build(FeaturesTourServiceStep step, QWidget* view);

    // The resource of a step's picture.
    static QString picturePath(FeaturesTourServiceStep step);

    static constexpr double cardWidth = 350;
    static constexpr double cardHeight = 400;

private:
    void onPrepareChartingAddTicker();
    void onPrepareChartingConnectBroker();
    void onPrepareIndicators();
    // The preparation run when the step is left; none for the steps without one.
    std::function<void()> preparationOf(FeaturesTourServiceStep step);
    // Brings the docking tab of the panel with that id to the front; nothing when no tab group
    // holds it.
    void selectDockingTabOf(const QString& itemId);
    DockingController* dockingController() const;

    // After the layout has settled, passes over the active step when its target is not on screen.
    void scheduleVisibilityCheck();
    void skipIfNotShown(int index);

    ChartingSectionSource chartingSection_;
    QStringList keys_;
    QPointer<ShowCaseWidget> root_;
    // Context of the connections to the tour root and of the deferred checks.
    std::unique_ptr<QObject> context_;
};

}  // namespace zt
