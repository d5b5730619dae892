/*
 * Keeps the fiat currency list, reads it from the local JSON copy, the release's bundled reference
 * file or the backend, and writes the local copy back. Every currency read adds an edge from its
 * code to USD at its dollar rate, so any two currencies convert through USD. A damaged local copy
 * is deleted and its error rethrown. Bundled and backend failures are logged, and the current list
 * is kept.
 */
#include "services/assets/CurrenciesService.h"

#include <QFile>

#include "core/http/HttpClient.h"
#include "core/json/JsonRead.h"
#include "core/log/LogService.h"
#include "services/assets/AssetsState.h"
#include "services/local_storage/LocalStorageService.h"

namespace zt {

namespace {

constexpr const char* usd = "USD";

}  // namespace

const std::vector<std::shared_ptr<const CurrencyAsset>>& CurrenciesService::currencies() const {
    return state_->currencies;
}

std::shared_ptr<const CurrencyAsset> CurrenciesService::findCurrency(const QString& code) const {
    const QString wanted = AssetsState::normalized(code);
    for (const auto& currency : state_->currencies)
        if (currency->code == wanted) return currency;
    return nullptr;
}

void CurrenciesService::load() {
    LocalStorageService& local = state_->dependencies.local;
    const QString name = QLatin1String(fileName);
    const auto text = local.readObject(name, LocalStorageType::allUsers);
    // A missing local copy is not an error: the list and update time stay as they were.
    if (!text) return;
    try {
        // fromJson changes no state until the whole document has been read, so a failure here
        // leaves the list and update time untouched.
        fromJson(Json::parse(text->toStdString()));
    } catch (...) {
        // Deleted where it was read: the folder shared by all users.
        local.proxy().remove(local.proxy().documentPath(name, LocalStorageType::allUsers));
        // Rethrown so that initialize logs it and drops the update time, forcing a rebuild.
        throw;
    }
}

void CurrenciesService::save() {
    state_->dependencies.local.writeObject(QLatin1String(fileName), QString::fromStdString(toJson().dump()),
                                           LocalStorageType::allUsers);
}

Json CurrenciesService::toJson() const {
    Json list = Json::array();
    for (const auto& currency : state_->currencies) list.push_back(currency->toJson());
    // A missing update time is written as null, which fromJson reads back as none.
    return Json{{"updated", state_->updated ? Json(JsonRead::isoText(*state_->updated)) : Json(nullptr)},
                {"currencies", list}};
}

void CurrenciesService::fromJson(const Json& map) {
    if (!map.is_object()) json_detail::fail("currencies file", "Map", map);
    std::optional<QDateTime> updated;
    // An absent or null "updated" gives no update time. Any other non-text value, or text that is
    // not an ISO date-time, fails the read.
    if (auto it = map.find("updated"); it != map.end() && !it->is_null()) {
        if (!it->is_string()) json_detail::fail("updated", "String", *it);
        updated = JsonRead::parseIso(it->get<std::string>());
        if (!updated) throw JsonFieldError("Not a date-time (key \"updated\")");
    }
    auto list = map.find("currencies");
    if (list == map.end() || !list->is_array())
        json_detail::fail("currencies", "List", list == map.end() ? Json(nullptr) : *list);
    auto currencies = JsonRead::readList<std::shared_ptr<const CurrencyAsset>>(*list, [](const Json& element) {
        auto asset = std::dynamic_pointer_cast<const CurrencyAsset>(AbstractAsset::fromJson(element));
        if (!asset) throw JsonFieldError("Not a currency: " + element.dump());
        return asset;
    });
    state_->updated = updated;
    state_->currencies = std::move(currencies);
    for (const auto& currency : state_->currencies)
        state_->addConversion(currency->code, QLatin1String(usd), currency->exchgRateToUSD);
}

QCoro::Task<> CurrenciesService::rebuild() { return rebuildIn(state_); }

std::shared_ptr<const CurrencyAsset> CurrenciesService::readReference(const Json& element) {
    auto currency = std::make_shared<CurrencyAsset>();
    // Code, symbol, name and rate are required. The symbol read here is replaced later by the
    // symbol lookup.
    currency->code = JsonRead::requireText(element, "code");
    currency->symbol = JsonRead::requireText(element, "symbol");
    currency->name = JsonRead::requireText(element, "name");
    currency->exchgRateToUSD = JsonRead::requireReal(element, "rate");
    auto image = element.find("image");
    if (image == element.end()) json_detail::fail("image", "String", Json(nullptr));
    if (!image->is_null() && !image->is_string()) json_detail::fail("image", "String", *image);
    currency->image = image->is_string() ? QString::fromStdString(image->get<std::string>()) : QString();
    auto type = element.find("type");
    // Only elements typed "forex" are currencies; others give null and are dropped by the caller.
    // The image check comes first, so a non-forex element with a bad image still fails to read.
    if (type == element.end() || *type != "forex") return nullptr;
    return currency;
}

std::vector<std::shared_ptr<const CurrencyAsset>> CurrenciesService::readReferenceFile(AssetsState& state,
                                                                                    const Json& document) {
    if (!document.is_object()) json_detail::fail("reference file", "Map", document);
    auto list = document.find("currencies");
    if (list == document.end() || !list->is_array())
        json_detail::fail("currencies", "List", list == document.end() ? Json(nullptr) : *list);

    // One element that does not read is skipped and logged; the others are kept.
    auto read = JsonRead::readList<std::shared_ptr<const CurrencyAsset>>(*list, &readReference);
    std::vector<std::shared_ptr<const CurrencyAsset>> currencies;
    for (auto& currency : read) {
        if (!currency) continue;
        // Edges are added as each currency is kept, before the list is returned or stored.
        state.addConversion(currency->code, QLatin1String(usd), currency->exchgRateToUSD);
        currencies.push_back(std::move(currency));
    }
    const bool hasUsd = std::any_of(currencies.begin(), currencies.end(),
                                    [](const auto& c) { return c->code == QLatin1String(usd); });
    // When the file lacks USD, it is added at rate 1, since every other currency's edge ends
    // there. It needs no edge of its own.
    if (!hasUsd) {
        auto dollar = std::make_shared<CurrencyAsset>();
        dollar->code = dollar->symbol = QLatin1String(usd);
        dollar->name = QStringLiteral("United States Dollar");
        dollar->exchgRateToUSD = 1;
        currencies.push_back(std::move(dollar));
    }
    for (auto& currency : currencies) {
        // The assets are const, so each one is copied to take its symbol from the symbol lookup
        // instead of from the file.
        auto withSymbol = std::make_shared<CurrencyAsset>(*currency);
        withSymbol->symbol = state.dependencies.currencySymbol(currency->code);
        currency = std::move(withSymbol);
    }
    return currencies;
}

bool CurrenciesService::loadBundled() {
    const QString& path = state_->dependencies.bundledReferenceFile;
    // When no bundled file is configured, or it will not open, the list is left alone and the
    // answer is false.
    if (path.isEmpty()) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    try {
        const Json document = Json::parse(file.readAll().toStdString());
        std::optional<QDateTime> updated;
        if (auto it = document.find("updated"); it != document.end() && it->is_string())
            updated = JsonRead::parseIso(it->get<std::string>());
        // A local copy at least as recent as the release's stays.
        if (!state_->currencies.empty() && state_->updated && (!updated || *updated <= *state_->updated)) return false;
        // The update time stays the local copy's: only that one can spare a rebuild.
        state_->currencies = readReferenceFile(*state_, document);
        return true;
    } catch (const std::exception& error) {
        LogService::error(error, QLatin1String(unableToUpdate));
        return false;
    }
}

QCoro::Task<> CurrenciesService::rebuildIn(std::shared_ptr<AssetsState> state) {
    // Without an account service there is no reference file to ask for.
    if (state->dependencies.referenceFileUrl.isEmpty()) co_return;
    try {
        const AssetsServiceDependencies& deps = state->dependencies;
        const HttpResponse response = co_await deps.http->get(deps.referenceFileUrl);
        // Edges from the new rates enter the graph here, before the save, and stay even when the
        // save fails.
        auto currencies = readReferenceFile(*state, AssetsState::decodeJson(response));
        CurrenciesService writer(state);
        // The new list is put in place first because save writes whatever state->currencies holds;
        // the old one is held for restoring.
        auto previous = std::exchange(state->currencies, currencies);
        try {
            writer.save();
        } catch (...) {
            // A failed write puts the previous list back before the error is logged below.
            state->currencies = std::move(previous);
            throw;
        }
    } catch (const std::exception& error) {
        LogService::error(error, QLatin1String(unableToUpdate));
    }
}

}  // namespace zt
