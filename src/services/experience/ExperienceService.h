#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include <qcoro/qcorotask.h>

#include "core/json/Json.h"
#include "core/system/Clock.h"
#include "services/experience/PageExperience.h"
#include "services/google/GA4ServiceEvents.h"

namespace zt {

class GA4Service;

// Turns moments of the user's journey into usage events: the start of a run, sign-in,
// registration, a password reset request, the end of a broker session and the end of the run
// with the time spent per section. Events go without waiting (a failure is logged), so no caller
// is held up or failed by analytics; only the exit event is waited for, at most exitWait.
class ExperienceService {
public:
    // A section's parameter: this prefix and the first 26 characters of its id without hyphens.
    static constexpr const char* pageDurationPrefix = "page_duration_";
    static constexpr int pageIdLength = 26;
    // Sections sent with the exit event (the protocol takes 25 parameters per event).
    static constexpr int maxPagesSent = 22;
    static constexpr std::chrono::milliseconds exitWait{2000};

    // What the events tell about the user.
    struct UserInfo {
        std::optional<QString> userId;  // none when signed out
        QString currency;
        QString locale;
    };

    struct Dependencies {
        GA4Service& analytics;
        std::shared_ptr<Clock> clock;        // none: the system clock
        std::function<UserInfo()> userInfo;  // none: a signed-out user in USD and English
        std::function<Json()> deviceInfo;    // none: deviceGroup()
    };

    explicit ExperienceService(Dependencies dependencies);

    QCoro::Task<void> onAppStart();
    QCoro::Task<void> onUserLogin(QString method);
    QCoro::Task<void> onUserRegistration();
    QCoro::Task<void> onUserResetPassword();
    QCoro::Task<void> onBrokerConnected();
    // Fails without sending when no broker session was started.
    QCoro::Task<void> onBrokerDisconnected(QString brokerId);
    // Starts timing the section (and stops the one showing); "" is ignored.
    void onEnterSection(const QString& sectionId);
    // Sends "app_completed" and waits for it at most exitWait; fails without sending before
    // onAppStart.
    QCoro::Task<void> onApplicationExit();

    const std::vector<std::pair<QString, PageExperience>>& visitedSections() const { return pages_; }

    // Hours, ":", two-digit minutes and seconds, ".", six-digit microseconds.
    static QString durationText(qint64 microseconds);
    // "device_os", "device_product_name", "device_major_version" of this system.
    static Json deviceGroup();
    static QString pageParameterName(const QString& sectionId);

    Json appLaunchParameters() const;
    Json appCompletedParameters() const;

private:
    UserInfo userInfo() const;
    Json deviceParameters() const;
    PageExperience* findPage(const QString& sectionId);

    GA4Service& analytics_;
    std::shared_ptr<Clock> clock_;
    std::function<UserInfo()> userInfo_;
    std::function<Json()> deviceInfo_;
    std::optional<qint64> engagementStartMs_;
    std::optional<qint64> brokerStartMs_;
    std::vector<std::pair<QString, PageExperience>> pages_;
};

}  // namespace zt
