/*
 * Records the run's timings and turns moments of the user's journey into analytics events sent
 * through GA4Service. onAppStart and onUserRegistration set the engagement start,
 * onBrokerConnected sets the broker start, and onEnterSection keeps one PageExperience per section
 * in the order each was first entered. onApplicationExit reads all of these into a single exit
 * event. Every other event is posted without waiting, while the exit event is sent and raced
 * against a timer on the injected clock, so the end of the run waits at most exitWait. User and
 * device parameters come from the injected callbacks when given, otherwise from fixed defaults and
 * this system.
 */
#include "services/experience/ExperienceService.h"

#include <QSysInfo>
#include <nlohmann/json.hpp>

#include "core/async/Completer.h"
#include "core/log/LogService.h"
#include "services/google/GA4Service.h"

namespace zt {

// A missing clock falls back to the system clock, so every later clock_-> call has an object
// behind it.
ExperienceService::ExperienceService(Dependencies dependencies)
    : analytics_(dependencies.analytics),
      clock_(dependencies.clock ? std::move(dependencies.clock) : Clock::system()),
      userInfo_(std::move(dependencies.userInfo)),
      deviceInfo_(std::move(dependencies.deviceInfo)) {}

QString ExperienceService::durationText(qint64 microseconds) {
    // Negative input is clamped to zero. Example: 3723456789 µs gives 3723 s, so 3723/3600 = 1
    // hour, (3723/60)%60 = 2 minutes, 3723%60 = 3 seconds and 456789 µs, which prints as
    // "1:02:03.456789"; hours are neither padded nor wrapped.
    const qint64 total = std::max<qint64>(0, microseconds);
    const qint64 seconds = total / 1'000'000;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
        .arg(total % 1'000'000, 6, 10, QLatin1Char('0'));
}

Json ExperienceService::deviceGroup() {
    const QString kernel = QSysInfo::kernelType();
    // Qt's kernel type names are mapped to display names; any other kernel type is sent unchanged.
    const QString os = kernel == QLatin1String("winnt")    ? QStringLiteral("Windows")
                       : kernel == QLatin1String("darwin") ? QStringLiteral("macOS")
                       : kernel == QLatin1String("linux")  ? QStringLiteral("Linux")
                                                           : kernel;
    Json device = Json::object();
    device["device_os"] = os.toStdString();
    device["device_product_name"] = QSysInfo::prettyProductName().toStdString();
    // Only the text before the first dot of the product version is kept, so "14.2" gives "14".
    device["device_major_version"] = QSysInfo::productVersion().section(QLatin1Char('.'), 0, 0).toStdString();
    return device;
}

// Example: "ab-cd" gives "page_duration_abcd". The 14-character prefix plus at most 26 id
// characters is at most 40, which is the proxy's name limit, so no name gets cut again.
QString ExperienceService::pageParameterName(const QString& sectionId) {
    QString id = sectionId;
    id.remove(QLatin1Char('-'));
    return QLatin1String(pageDurationPrefix) + id.left(pageIdLength);
}

ExperienceService::UserInfo ExperienceService::userInfo() const {
    // Without a callback the user is taken as signed out, with "USD" and "en".
    return userInfo_ ? userInfo_() : UserInfo{std::nullopt, QStringLiteral("USD"), QStringLiteral("en")};
}

Json ExperienceService::deviceParameters() const { return deviceInfo_ ? deviceInfo_() : deviceGroup(); }

// Linear search that returns the first match; ids are unique because onEnterSection appends only
// ids not found here.
PageExperience* ExperienceService::findPage(const QString& sectionId) {
    for (auto& [id, page] : pages_)
        if (id == sectionId) return &page;
    return nullptr;
}

Json ExperienceService::appLaunchParameters() const {
    const UserInfo info = userInfo();
    Json parameters = Json::object();
    // A signed-out user is sent as "local", and user_is_registered tells the two cases apart.
    parameters["user_id"] = info.userId.value_or(QStringLiteral("local")).toStdString();
    parameters["user_is_registered"] = info.userId.has_value();
    parameters["currency"] = info.currency.toStdString();
    parameters["locale"] = info.locale.toStdString();
    // Device keys are added last and replace any key of the same name.
    parameters.update(deviceParameters());
    return parameters;
}

Json ExperienceService::appCompletedParameters() const {
    const qint64 now = clock_->nowMs();
    Json parameters = Json::object();
    // Without onAppStart the start falls back to now, so the duration is zero; milliseconds are
    // multiplied by 1000 because durationText takes microseconds.
    parameters["user_engagement_duration"] =
        durationText((now - engagementStartMs_.value_or(now)) * 1000).toStdString();
    int sent = 0;
    for (const auto& [id, page] : pages_) {
        // Only the first 22 sections by first entry are sent. With user_engagement_duration that
        // makes 23 parameters, and the session's engagement_time_msec and session_id bring the
        // total to exactly the proxy's 25.
        if (sent++ >= maxPagesSent) break;
        parameters[pageParameterName(id).toStdString()] = durationText(page.durationAt(now) * 1000).toStdString();
    }
    return parameters;
}

QCoro::Task<void> ExperienceService::onAppStart() {
    // Each call restarts the engagement clock that the exit event measures from.
    engagementStartMs_ = clock_->nowMs();
    analytics_.post(GA4ServiceEvents::app_launch, appLaunchParameters());
    co_return;
}

QCoro::Task<void> ExperienceService::onUserLogin(QString method) {
    const UserInfo info = userInfo();
    Json parameters = Json::object();
    parameters["user_id"] = info.userId.value_or(QStringLiteral("local")).toStdString();
    parameters["method"] = method.toStdString();
    parameters["currency"] = info.currency.toStdString();
    parameters["locale"] = info.locale.toStdString();
    parameters.update(deviceParameters());
    analytics_.post(GA4ServiceEvents::app_user_login, std::move(parameters));
    co_return;
}

QCoro::Task<void> ExperienceService::onUserRegistration() {
    // Registration also restarts the engagement clock.
    engagementStartMs_ = clock_->nowMs();
    const UserInfo info = userInfo();
    Json parameters = Json::object();
    parameters["currency"] = info.currency.toStdString();
    parameters["locale"] = info.locale.toStdString();
    parameters.update(deviceParameters());
    analytics_.post(GA4ServiceEvents::app_user_registration, std::move(parameters));
    co_return;
}

QCoro::Task<void> ExperienceService::onUserResetPassword() {
    analytics_.post(GA4ServiceEvents::app_user_reset_password);
    co_return;
}

QCoro::Task<void> ExperienceService::onBrokerConnected() {
    brokerStartMs_ = clock_->nowMs();
    co_return;
}

QCoro::Task<void> ExperienceService::onBrokerDisconnected(QString brokerId) {
    // Throws before anything is posted. brokerStartMs_ is not cleared, so a second disconnect
    // measures from the same connect.
    if (!brokerStartMs_) throw std::runtime_error("No broker session to measure");
    Json parameters = Json::object();
    parameters["broker_id"] = brokerId.toStdString();
    parameters["broker_engagement_duration"] = durationText((clock_->nowMs() - *brokerStartMs_) * 1000).toStdString();
    analytics_.post(GA4ServiceEvents::app_broker_engagement, std::move(parameters));
    co_return;
}

void ExperienceService::onEnterSection(const QString& sectionId) {
    if (sectionId.isEmpty()) return;
    const qint64 now = clock_->nowMs();
    for (auto& [id, page] : pages_)
        if (id != sectionId) page.leave(now);
    PageExperience* page = findPage(sectionId);
    if (!page) page = &pages_.emplace_back(sectionId, PageExperience{}).second;
    // If the section is already showing, enter keeps its earlier entry time.
    page->enter(now);
}

QCoro::Task<void> ExperienceService::onApplicationExit() {
    // Throws before anything is sent.
    if (!engagementStartMs_) throw std::runtime_error("The run has no start to measure from");
    QCoro::Task<std::optional<HttpResponse>> send =
        analytics_.sendEvent(GA4ServiceEvents::app_completed, appCompletedParameters());
    // The send goes on alone once the wait is over; only the first outcome counts.
    Completer<bool> finished;
    // This coroutine runs on its own: it waits for the send, logs any failure, then completes with
    // true.
    [](QCoro::Task<std::optional<HttpResponse>> running, Completer<bool> done) -> QCoro::Task<> {
        try {
            co_await running;
        } catch (const std::exception& error) {
            LogService::error(error, QStringLiteral("GA4"));
        }
        done.complete(true);
    }(std::move(send), finished);
    // The timer completes with false after exitWait; the unique_ptr keeps it until this coroutine
    // ends.
    const std::unique_ptr<ClockTimer> limit =
        clock_->startTimer(exitWait, [finished]() mutable { finished.complete(false); });
    // Both outcomes simply resume the caller; which one arrived first is not used.
    co_await finished.future();
}

}  // namespace zt
