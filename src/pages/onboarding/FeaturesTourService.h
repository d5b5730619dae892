#pragma once

#include <QStringList>

#include "core/enums/EnumInfo.h"

class QWidget;

namespace zt {

// The steps of the features tour, in their order.
ZT_ENUM(FeaturesTourServiceStep, connect_user, charting_add_ticker, charting_connect_broker, charting_tooling,
        charting_create_order, journal_access, indicators)

// The guided tour of the main features. It holds one key per step, made once: a target built
// before a tour starts carries the key the tour runs with.
class FeaturesTourService {
public:
    FeaturesTourService();

    const QStringList& stepKeys() const { return keys_; }
    QString keyOf(FeaturesTourServiceStep step) const;

    // Starts the tour of the tour root above the view with the seven step keys.
    // ShowCaseContextError when no tour root stands above it.
    void start(const QWidget* context);
    // The view wrapped as the target of the step (a Showcase under the step's key), with the
    // step's card: its title, text, number out of seven, "Next" ("Done" on the last step) and a
    // close control.
    QWidget* build(FeaturesTourServiceStep step, QWidget* view);

    static constexpr double cardWidth = 350;
    static constexpr double cardHeight = 400;

private:
    QStringList keys_;
};

}  // namespace zt
