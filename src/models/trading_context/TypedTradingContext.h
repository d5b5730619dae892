#pragma once

#include <QHash>
#include <QString>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/json/Json.h"
#include "core/json/JsonRead.h"
#include "models/portfolios/Portfolio.h"

namespace zt {

// The cache of one kind of trading record (orders or transactions) per broker account. Items
// are merged by an identity key: a known item is replaced in place, a new one is appended.
template <typename T>
class TypedTradingContext {
public:
    using List = std::vector<T>;
    using ListPtr = std::shared_ptr<List>;
    using KeyOf = std::function<QString(const T&)>;
    // Reads the items of one JSON list; an item that fails is logged and skipped.
    using ListReader = std::function<List(const Json&)>;
    using ItemWriter = std::function<Json(const T&)>;

    TypedTradingContext(KeyOf keyOf, ListReader readList, ItemWriter writeItem)
        : keyOf_(std::move(keyOf)), readList_(std::move(readList)), writeItem_(std::move(writeItem)) {}

    // "<brokerId>_<portfolio id>_<true|false>"
    static QString portfolioKey(const QString& brokerId, const Portfolio& portfolio) {
        return brokerId + QLatin1Char('_') + portfolio.id + QLatin1Char('_') +
               (portfolio.isPaper ? QStringLiteral("true") : QStringLiteral("false"));
    }

    // Merges the items into the account's list (created, even for no items). A key index per
    // account keeps a merge linear however often it is called; it is checked against the list on
    // every use, so a list replaced or resized by its holders is indexed again.
    void upsert(const QString& brokerId, const Portfolio& portfolio, const List& incoming) {
        const QString account = portfolioKey(brokerId, portfolio);
        const ListPtr& list = listOf(account, true);
        KeyIndex& index = indexes_[account];
        if (index.list != list.get() || index.size != list->size()) reindex(index, *list);
        for (const T& item : incoming) {
            const QString key = keyOf_(item);
            auto found = index.positions.constFind(key);
            if (found != index.positions.cend() && (*found >= list->size() || keyOf_((*list)[*found]) != key)) {
                reindex(index, *list);
                found = index.positions.constFind(key);
            }
            if (found != index.positions.cend()) {
                (*list)[*found] = item;
            } else {
                index.positions.insert(key, list->size());
                list->push_back(item);
            }
        }
        index.size = list->size();
    }

    // The account's own list (later upserts show in it), or a new empty list; creates no key.
    ListPtr find(const QString& brokerId, const Portfolio& portfolio) const {
        const QString key = portfolioKey(brokerId, portfolio);
        for (const auto& [k, list] : items_)
            if (k == key) return list;
        return std::make_shared<List>();
    }

    // All items of all accounts: accounts in the order they were first stored, items in list order.
    List allItems() const {
        List all;
        for (const auto& entry : items_) all.insert(all.end(), entry.second->begin(), entry.second->end());
        return all;
    }

    const std::vector<std::pair<QString, ListPtr>>& items() const { return items_; }
    const KeyOf& keyOf() const { return keyOf_; }

    // {"items": {"<portfolio key>": [item, ...], ...}}
    Json toJson() const {
        Json map = Json::object();
        for (const auto& [key, list] : items_) {
            Json array = Json::array();
            for (const T& item : *list) array.push_back(writeItem_(item));
            map[key.toStdString()] = std::move(array);
        }
        return Json{{"items", std::move(map)}};
    }

    // Replaces the contents by the JSON form stored under the key. A value that is not an object
    // (null for an absent key) reads as empty; an account entry that is not a list is skipped; an
    // unreadable item is skipped (all logged).
    void readJson(const Json& json, const std::string& key = "items") {
        items_.clear();
        try {
            if (!json.is_object()) json_detail::fail(key, "Map", json);
            const auto itemsIt = json.find("items");
            if (itemsIt == json.end() || !itemsIt->is_object())
                json_detail::fail("items", "Map", itemsIt == json.end() ? Json() : *itemsIt);
            for (auto it = itemsIt->begin(); it != itemsIt->end(); ++it) {
                if (!it->is_array()) {
                    json_detail::reportError(JsonFieldError("Expected a list of items for \"" + it.key() + "\""));
                    continue;
                }
                listOf(QString::fromStdString(it.key()), true) = std::make_shared<List>(readList_(*it));
            }
        } catch (const std::exception& e) {
            json_detail::reportError(e);
            items_.clear();
        }
    }

private:
    // Where each key first stands in one account's list, and which list of what length it read.
    struct KeyIndex {
        QHash<QString, size_t> positions;
        const List* list = nullptr;
        size_t size = 0;
    };

    void reindex(KeyIndex& index, const List& list) const {
        index.positions.clear();
        index.positions.reserve(qsizetype(list.size()));
        // The first of equal keys is the one merged into, so earlier positions win.
        for (size_t i = list.size(); i-- > 0;) index.positions.insert(keyOf_(list[i]), i);
        index.list = &list;
        index.size = list.size();
    }

    ListPtr& listOf(const QString& key, bool create) {
        for (auto& entry : items_)
            if (entry.first == key) return entry.second;
        if (!create) throw std::out_of_range("No account " + key.toStdString());
        items_.emplace_back(key, std::make_shared<List>());
        return items_.back().second;
    }

    KeyOf keyOf_;
    ListReader readList_;
    ItemWriter writeItem_;
    std::vector<std::pair<QString, ListPtr>> items_;
    std::map<QString, KeyIndex> indexes_;
};

}  // namespace zt
