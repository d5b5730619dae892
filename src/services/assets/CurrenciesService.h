#pragma once

#include <memory>
#include <qcoro/qcorotask.h>
#include <vector>

#include "core/json/Json.h"
#include "models/assets/AbstractAsset.h"

namespace zt {

struct AssetsState;

// The fiat currencies and their rates to the US dollar: read from the local "currencies.json"
// (shared by all users), rebuilt from the backend's public reference file when an account
// service is configured, else taken from the copy the release carries.
class CurrenciesService {
public:
    static constexpr const char* fileName = "currencies.json";
    static constexpr const char* unableToUpdate = "Unable to update the currencies";
    // The reference file as of the release that the application carries, in the backend's form
    // with its "updated" time.
    static constexpr const char* bundledFile = ":/reference/currencies.json";

    explicit CurrenciesService(std::shared_ptr<AssetsState> state) : state_(std::move(state)) {}

    const std::vector<std::shared_ptr<const CurrencyAsset>>& currencies() const;
    // The first currency whose code equals the code trimmed and in upper case.
    std::shared_ptr<const CurrencyAsset> findCurrency(const QString& code) const;

    // Reads the local file, if any. A file that does not read is deleted where it lies and the
    // error raised.
    void load();
    // Takes the release's copy (the dependencies' bundled file) when no currencies are loaded or
    // it is newer than the local copy; tells whether it was taken. It is kept in memory only.
    bool loadBundled();
    // Writes the local file.
    void save();
    // Fetches the reference file and replaces the currencies (their symbols from the locale
    // data), then saves them. A failure is logged and the currencies stay as they were. Without
    // a reference file address (no account service) nothing is asked.
    QCoro::Task<> rebuild();

    Json toJson() const;
    // Replaces the update time and the currencies, and adds each one's rate to the US dollar.
    // Raises JsonFieldError for a document of another form (nothing is changed then); one
    // currency that does not read is skipped and logged.
    void fromJson(const Json& map);

private:
    static QCoro::Task<> rebuildIn(std::shared_ptr<AssetsState> state);
    static std::shared_ptr<const CurrencyAsset> readReference(const Json& element);
    // The currencies of a reference file, the US dollar always among them; their rates become
    // edges of the state's graph.
    static std::vector<std::shared_ptr<const CurrencyAsset>> readReferenceFile(AssetsState& state,
                                                                               const Json& document);

    std::shared_ptr<AssetsState> state_;
};

}  // namespace zt
