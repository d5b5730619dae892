#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <qcoro/qcorotask.h>

#include "core/json/Json.h"
#include "core/system/Clock.h"

namespace zt {

class GA4Service;

// Time the user spent in one section of the workspace.
struct PageExperience {
    qint64 durationMs = 0;
};

// Follows how the application is used and reports it to the analytics service: the start of a
// run, its end, and the time spent per section.
class ExperienceService {
public:
    // What the start event tells about the user.
    struct UserInfo {
        std::optional<QString> userId;  // none when signed out
        QString currency;
        QString locale;
    };

    struct Dependencies {
        GA4Service& analytics;
        std::shared_ptr<Clock> clock;        // none: the system clock
        std::function<UserInfo()> userInfo;  // none: a signed-out user in USD and English
    };

    explicit ExperienceService(Dependencies dependencies);

    const std::map<QString, PageExperience>& pages() const { return pages_; }
    void addPageDuration(const QString& sectionId, qint64 durationMs);

    // Notes the start time and sends "app_launch".
    QCoro::Task<void> onAppStart();
    // Sends "app_completed" with the time since the start and the time spent per section.
    QCoro::Task<void> onApplicationExit();

    // The user entered a section; its first entry in this run is recorded. True for a first entry.
    bool onEnterSection(const QString& sectionId);
    const std::set<QString>& enteredSections() const { return enteredSections_; }

    // A broker connection or disconnection of the user.
    void onBrokerConnected(const QString& brokerId);
    void onBrokerDisconnected(const QString& brokerId);

    // The parameters of the two events.
    Json appLaunchParameters() const;
    Json appCompletedParameters() const;

private:
    GA4Service& analytics_;
    std::shared_ptr<Clock> clock_;
    std::function<UserInfo()> userInfo_;
    std::optional<qint64> startMs_;
    std::map<QString, PageExperience> pages_;
    QStringList connectedBrokers_;
    std::set<QString> enteredSections_;
};

}  // namespace zt
