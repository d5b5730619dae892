/*
 * Runs the marketing flow. startScheduling tags the persona from the sign-in state and keeps the
 * campaigns whose criteria and activity hold now. It then shows the first of them: it records an
 * impression in the history and posts a show event on the stream. Call-to-action names map to
 * callbacks registered at construction. The history is loaded from settings when the service is
 * built and again by load.
 */
#include "services/marketing/MarketingService.h"

#include <iostream>

#include "core/system/Clock.h"

namespace zt {

bool TargetingCriteria::isSatisfied(const QString& campaignId, const UserPersona& persona,
                                    const MarketingCampaignHistory& history, const QDateTime& now) const {
    if (now < windowStart || now > windowEnd) return false;
    for (const QString& tag : requiredTags)
        if (!persona.tags().contains(tag)) return false;
    // Caps are strict: with dailyCap 2, impressions 0 and 1 pass and a third is refused; a cap of
    // 0 refuses every impression.
    return history.getImpressionsToday(campaignId) < dailyCap && history.getImpressionsThisWeek(campaignId) < weeklyCap;
}

void PersonaAnalyzer::analyze(UserPersona& persona, bool signedIn) {
    persona.setTags({QLatin1String(UserPersona::planNone)});
    // Tags are rebuilt from scratch on each call, so a signed-in user ends with no tags and a
    // signed-out one with plan:none only.
    if (signedIn) persona.removeTagWhen([](const QString& tag) { return tag == QLatin1String(UserPersona::planNone); });
}

void MarketingScheduler::scheduleCampaigns(const std::vector<MarketingCampaignPtr>& campaigns,
                                           const UserPersona& persona, const MarketingCampaignHistory& history,
                                           const QDateTime& now) {
    std::vector<MarketingCampaignPtr> kept;
    for (const MarketingCampaignPtr& campaign : campaigns)
        if (campaign && campaign->criteria().isSatisfied(campaign->id(), persona, history, now) &&
            campaign->isActive(now))
            kept.push_back(campaign);
    // A stable sort, so campaigns with an equal start keep the order they were added in.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const MarketingCampaignPtr& a, const MarketingCampaignPtr& b) { return a->start() < b->start(); });
    eligible_ = std::move(kept);
}

MarketingCampaignPtr MarketingScheduler::getNextEligibleCampaign() const {
    return eligible_.empty() ? nullptr : eligible_.front();
}

std::shared_ptr<MarketingWPCampaign> MarketingDefaultCampaigns::createDefaultRegistrationCampaign(const QDateTime& now) {
    const QDateTime end = now.addDays(30);
    // Window and activity run from now to 30 days later, only for users tagged plan:none, with at
    // most 2 impressions a day and 4 a week.
    TargetingCriteria criteria{now, end, {QLatin1String(UserPersona::planNone)}, 2, 4};
    return std::make_shared<MarketingWPCampaign>(QLatin1String(registrationId), std::move(criteria), now, end,
                                                 QLatin1String(registrationId));
}

// A missing clock falls back to the system clock; history_ reads clock_ after it is set, which
// holds because clock_ is declared before history_.
MarketingService::MarketingService(Dependencies dependencies)
    : clock_(dependencies.clock ? std::move(dependencies.clock) : Clock::system()),
      isSignedIn_(std::move(dependencies.isSignedIn)),
      openRoute_(std::move(dependencies.openRoute)),
      history_(dependencies.settings, clock_) {
    initializeActions();
    history_.loadHistory();
}

void MarketingService::initializeActions() {
    // The callback keeps this, so it must not run after the service is gone; with no openRoute it
    // does nothing.
    actions_[QLatin1String(ctaRegister)] = ConversionAction{[this](QObject* context, const ConversionProperties&) {
        if (openRoute_) openRoute_(context, QLatin1String(loginRoute));
    }};
}

QCoro::Task<void> MarketingService::load() {
    history_.loadHistory();
    co_return;
}

void MarketingService::startScheduling() {
    // A missing isSignedIn callback counts as signed out.
    PersonaAnalyzer::analyze(persona_, isSignedIn_ && isSignedIn_());
    scheduler_.scheduleCampaigns(campaigns_, persona_, history_, clock_->now());
    showMarketing();
}

void MarketingService::showMarketing() {
    const MarketingCampaignPtr campaign = scheduler_.getNextEligibleCampaign();
    if (!campaign) return;
    // The impression is recorded before the event is posted, so the caps already count this
    // showing at the next scheduling.
    history_.addImpression(campaign->id());
    emitCampaignEvent(campaign);
}

void MarketingService::emitCampaignEvent(MarketingCampaignPtr campaign) {
    events_.post(MarketingCampaignEvent{std::move(campaign), QStringLiteral("show")});
}

void MarketingService::executeAction(const QString& name, QObject* context, const ConversionProperties& properties) {
    const auto found = actions_.find(name);
    if (found == actions_.end()) {
        std::cout << "⚠️ Aucune action définie pour : " << name.toStdString() << std::endl;
        return;
    }
    found->second.execute(context, properties);
}

}  // namespace zt
