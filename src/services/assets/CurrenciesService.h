#pragma once

#include <memory>
#include <qcoro/qcorotask.h>
#include <vector>

#include "core/json/Json.h"
#include "models/assets/AbstractAsset.h"

namespace zt {

struct AssetsState;

// The fiat currencies and their rates to the US dollar: read from the local "currencies.json"
// (shared by all users), rebuilt from the backend's public reference file.
class CurrenciesService {
public:
    static constexpr const char* fileName = "currencies.json";
    static constexpr const char* unableToUpdate = "Unable to update the currencies";

    explicit CurrenciesService(std::shared_ptr<AssetsState> state) : state_(std::move(state)) {}

    const std::vector<std::shared_ptr<const CurrencyAsset>>& currencies() const;
    // The first currency whose code equals the code trimmed and in upper case.
    std::shared_ptr<const CurrencyAsset> findCurrency(const QString& code) const;

    // Reads the local file, if any. A file that does not read is deleted where it lies and the
    // error raised.
    void load();
    // Writes the local file.
    void save();
    // Fetches the reference file and replaces the currencies (their symbols from the locale
    // data), then saves them. A failure is logged and the currencies stay as they were.
    QCoro::Task<> rebuild();

    Json toJson() const;
    // Replaces the update time and the currencies, and adds each one's rate to the US dollar.
    // Raises JsonFieldError for a document of another form (nothing is changed then); one
    // currency that does not read is skipped and logged.
    void fromJson(const Json& map);

private:
    static QCoro::Task<> rebuildIn(std::shared_ptr<AssetsState> state);
    static std::shared_ptr<const CurrencyAsset> readReference(const Json& element);

    std::shared_ptr<AssetsState> state_;
};

}  // namespace zt
