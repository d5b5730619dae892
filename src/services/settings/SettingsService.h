#pragma once

#include <vector>

#include "core/json/Json.h"
#include "models/instruments/Instrument.h"

namespace zt {

class InstrumentProvider;
class MetricsCache;
class RepositoryService;

// Applies the first-run defaults of the workspace: the "Top Crypto" watch list and the metrics
// section's ticker. Run once per installation by the application controller.
class SettingsService {
public:
    static constexpr const char* defaultWatchListName = "Top Crypto";

    SettingsService(RepositoryService& repository, InstrumentProvider& instruments, MetricsCache* metrics = nullptr);

    // Seeds a workspace that has no watch lists of its own (none, or only empty "Default"
    // lists) with "Top Crypto" selected, clears the metrics cache and gives the metrics
    // section the first default ticker when it has none. Watch lists and a ticker the user
    // already has, from the remote copy for example, are kept.
    void setupDefaultSettings();

    // BTCUSDT, ETHUSDT, SOLUSDT at Binance, read once per service.
    const std::vector<InstrumentPtr>& defaultInstruments();
    // Their stored JSON form.
    static const std::vector<Json>& defaultInstrumentDocuments();

private:
    RepositoryService& repository_;
    InstrumentProvider& instruments_;
    MetricsCache* metrics_;
    std::vector<InstrumentPtr> defaultInstruments_;
};

}  // namespace zt
