#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

#include "services/marketing/TargetingCriteria.h"

namespace zt {

// A campaign: who it targets and when it runs.
class MarketingCampaign {
public:
    MarketingCampaign(QString id, TargetingCriteria criteria, QDateTime start, QDateTime end)
        : id_(std::move(id)), criteria_(std::move(criteria)), start_(std::move(start)), end_(std::move(end)) {}
    virtual ~MarketingCampaign() = default;

    const QString& id() const { return id_; }
    const TargetingCriteria& criteria() const { return criteria_; }
    const QDateTime& start() const { return start_; }
    const QDateTime& end() const { return end_; }

    // Strictly between its start and its end.
    bool isActive(const QDateTime& now) const { return start_ < now && now < end_; }

private:
    QString id_;
    TargetingCriteria criteria_;
    QDateTime start_;
    QDateTime end_;
};

using MarketingCampaignPtr = std::shared_ptr<const MarketingCampaign>;

// A campaign whose content is a post of the maker's WordPress site.
class MarketingWPCampaign : public MarketingCampaign {
public:
    MarketingWPCampaign(QString id, TargetingCriteria criteria, QDateTime start, QDateTime end, QString slug)
        : MarketingCampaign(std::move(id), std::move(criteria), std::move(start), std::move(end)),
          slug_(std::move(slug)) {}
    const QString& slug() const { return slug_; }

private:
    QString slug_;
};

// The campaigns built into the application.
class MarketingDefaultCampaigns {
public:
    MarketingDefaultCampaigns() = delete;

    static constexpr const char* registrationId = "app-marketing-register-sidebar";

    // Invites a signed-out user to register, for 30 days from now, twice a day and four times a
    // week at most.
    static std::shared_ptr<MarketingWPCampaign> createDefaultRegistrationCampaign(const QDateTime& now);
};

}  // namespace zt
