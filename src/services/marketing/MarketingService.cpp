#include "services/marketing/MarketingService.h"

#include "core/log/LogService.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"

namespace zt {

MarketingCampaign MarketingDefaultCampaigns::createDefaultRegistrationCampaign() {
    return MarketingCampaign{QStringLiteral("default_registration"), QStringLiteral("app-marketing-register-sidebar")};
}

MarketingService::MarketingService(SettingsStore& settings) : settings_(settings) {}

QCoro::Task<void> MarketingService::load() {
    history_ = Json::object();
    const std::optional<QString> text = settings_.getString(QLatin1String(SettingsKeys::campaignHistory));
    if (!text || text->isEmpty()) co_return;
    try {
        Json stored = Json::parse(text->toStdString());
        if (!stored.is_object()) throw std::runtime_error("The campaign history is not a JSON object");
        history_ = std::move(stored);
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("Unable to read the campaign history"));
    }
}

void MarketingService::startScheduling() {}

void MarketingService::registerAction(const QString& name, Action action) { actions_[name] = std::move(action); }

void MarketingService::executeAction(const QString& name, QObject* context, const QVariantMap& properties) {
    const auto found = actions_.find(name);
    if (found != actions_.end() && found->second) found->second(context, properties);
}

}  // namespace zt
