#include "services/experience/ExperienceService.h"

#include <QSysInfo>

#include "services/google/GA4Service.h"

namespace zt {

ExperienceService::ExperienceService(Dependencies dependencies)
    : analytics_(dependencies.analytics),
      clock_(dependencies.clock ? std::move(dependencies.clock) : Clock::system()),
      userInfo_(std::move(dependencies.userInfo)) {}

void ExperienceService::addPageDuration(const QString& sectionId, qint64 durationMs) {
    pages_[sectionId].durationMs += durationMs;
}

Json ExperienceService::appLaunchParameters() const {
    const UserInfo info = userInfo_ ? userInfo_() : UserInfo{std::nullopt, QStringLiteral("USD"), QStringLiteral("en")};
    Json parameters = Json::object();
    parameters["user_id"] = info.userId.value_or(QStringLiteral("local")).toStdString();
    parameters["user_is_registered"] = info.userId.has_value();
    parameters["currency"] = info.currency.toStdString();
    parameters["locale"] = info.locale.toStdString();
    parameters["device_os"] = QSysInfo::productType().toStdString();
    parameters["device_os_version"] = QSysInfo::productVersion().toStdString();
    return parameters;
}

Json ExperienceService::appCompletedParameters() const {
    Json parameters = Json::object();
    parameters["user_engagement_duration"] = startMs_ ? clock_->nowMs() - *startMs_ : 0;
    for (const auto& [id, page] : pages_)
        parameters["page_engagement_duration_" + id.toStdString()] = page.durationMs;
    return parameters;
}

QCoro::Task<void> ExperienceService::onAppStart() {
    startMs_ = clock_->nowMs();
    co_await analytics_.sendEvent(QStringLiteral("app_launch"), appLaunchParameters());
}

QCoro::Task<void> ExperienceService::onApplicationExit() {
    co_await analytics_.sendEvent(QStringLiteral("app_completed"), appCompletedParameters());
}

void ExperienceService::onBrokerConnected(const QString& brokerId) {
    if (!connectedBrokers_.contains(brokerId)) connectedBrokers_.append(brokerId);
}

void ExperienceService::onBrokerDisconnected(const QString& brokerId) { connectedBrokers_.removeAll(brokerId); }

bool ExperienceService::onEnterSection(const QString& sectionId) {
    return enteredSections_.insert(sectionId).second;
}

}  // namespace zt
