/*
 * Keeps the impression times of each campaign in memory and mirrors them into the settings store
 * after every change. loadHistory parses the stored JSON into the entries, drops campaigns with no
 * recent impression and saves the result back. addImpression appends the clock's now, and the
 * counters only read the in-memory lists. Each change ends in saveHistory, which rewrites the
 * whole object and syncs the settings.
 */
#include "services/marketing/MarketingCampaignHistory.h"

#include <nlohmann/json.hpp>

#include "core/log/LogService.h"
#include "core/system/Clock.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"

namespace zt {

namespace {

// Reads the millisecond form that timeText writes and converts it to local time, so date
// comparisons use the local calendar; one time that does not parse makes the whole load fail.
QDateTime historyParseTime(const std::string& text) {
    QDateTime time = QDateTime::fromString(QString::fromStdString(text), Qt::ISODateWithMs);
    if (!time.isValid()) throw std::runtime_error("An impression time is not an ISO date-time");
    return time.toLocalTime();
}

}  // namespace

MarketingCampaignHistory::MarketingCampaignHistory(SettingsStore& settings, std::shared_ptr<Clock> clock)
    : settings_(settings), clock_(clock ? std::move(clock) : Clock::system()) {}

QString MarketingCampaignHistory::timeText(const QDateTime& time) {
    // No zone offset is written, so historyParseTime reads the text back as local time.
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

void MarketingCampaignHistory::loadHistory() {
    const std::optional<QString> text = settings_.getString(QLatin1String(SettingsKeys::campaignHistory));
    // With nothing stored, the entries are left as they are, not cleared.
    if (!text) return;
    // Entries are built in a separate list, so a failure part way through never leaves a half-read
    // history in entries_.
    Entries loaded;
    try {
        const nlohmann::json stored = nlohmann::ordered_json::parse(text->toStdString());
        // A value that is not an object, a campaign that is not a list, or a time that is not a
        // string throws and sends the whole history to the handler below.
        if (!stored.is_object()) throw std::runtime_error("The campaign history is not a JSON object");
        for (const auto& [id, times] : stored.items()) {
            if (!times.is_array()) throw std::runtime_error("A campaign's impressions are not a list");
            QList<QDateTime> parsed;
            for (const auto& time : times) {
                if (!time.is_string()) throw std::runtime_error("An impression time is not a text");
                parsed.append(historyParseTime(time.get<std::string>()));
            }
            loaded.emplace_back(QString::fromStdString(id), std::move(parsed));
        }
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("The campaign history does not read and is discarded"));
        entries_.clear();
        // Saving the empty object replaces the text that would not read, so it is not met again on
        // the next load.
        saveHistory();
        return;
    }
    entries_ = std::move(loaded);
    // Cleaning also saves, so a successful load always rewrites the stored text.
    cleanExpiredCampaigns();
}

void MarketingCampaignHistory::cleanExpiredCampaigns() {
    // A campaign is dropped only when every one of its times is older than now minus 7 days; one
    // recent impression keeps all of its old ones. A campaign with an empty list is dropped too,
    // since all_of is true on an empty range.
    const QDateTime limit = clock_->now().addDays(-7);
    std::erase_if(entries_, [limit](const auto& entry) {
        return std::all_of(entry.second.cbegin(), entry.second.cend(),
                           [limit](const QDateTime& time) { return time < limit; });
    });
    saveHistory();
}

void MarketingCampaignHistory::addImpression(const QString& campaignId) {
    const QDateTime now = clock_->now();
    // Ids are matched linearly; a new id goes to the end, which keeps first-added order.
    auto found = std::find_if(entries_.begin(), entries_.end(), [&](const auto& entry) { return entry.first == campaignId; });
    if (found == entries_.end()) entries_.emplace_back(campaignId, QList<QDateTime>{now});
    else found->second.append(now);
    saveHistory();
}

void MarketingCampaignHistory::clearAll() {
    entries_.clear();
    saveHistory();
}

void MarketingCampaignHistory::saveHistory() {
    nlohmann::ordered_json stored = nlohmann::ordered_json::object();
    for (const auto& [id, times] : entries_) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const QDateTime& time : times) list.push_back(timeText(time).toStdString());
        stored[id.toStdString()] = std::move(list);
    }
    settings_.setString(QLatin1String(SettingsKeys::campaignHistory), QString::fromStdString(stored.dump()));
    settings_.sync();
}

// The pointer is into entries_ and stays valid only until entries_ next changes.
const QList<QDateTime>* MarketingCampaignHistory::find(const QString& campaignId) const {
    for (const auto& [id, times] : entries_)
        if (id == campaignId) return &times;
    return nullptr;
}

int MarketingCampaignHistory::getImpressionsToday(const QString& campaignId) const {
    const QList<QDateTime>* times = find(campaignId);
    if (!times) return 0;
    // Today is the date of the clock's now; each time is converted to local time before its date
    // is compared.
    const QDate today = clock_->now().date();
    return static_cast<int>(std::count_if(times->cbegin(), times->cend(),
                                          [&](const QDateTime& time) { return time.toLocalTime().date() == today; }));
}

int MarketingCampaignHistory::getImpressionsThisWeek(const QString& campaignId) const {
    const QList<QDateTime>* times = find(campaignId);
    if (!times) return 0;
    const QDateTime now = clock_->now();
    // The week starts at now's time of day, not at midnight: on a Wednesday at 15:00 (dayOfWeek 3)
    // the start is Monday 15:00, so an impression on Monday at 09:00 is not counted. Both bounds
    // are strict.
    const QDateTime weekStart = now.addDays(-(now.date().dayOfWeek() - 1));
    const QDateTime weekEnd = now.addSecs(24 * 3600);
    return static_cast<int>(std::count_if(times->cbegin(), times->cend(), [&](const QDateTime& time) {
        return weekStart < time && time < weekEnd;
    }));
}

}  // namespace zt
