#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "core/enums/EnumInfo.h"
#include "core/json/Json.h"
#include "core/json/JsonDates.h"
#include "core/math/BigFloat.h"

namespace zt {

ZT_ENUM(TransactionType, feeOrCommission, exchange, trade, deposit, withdrawal, dividend)

// One account movement. Built with designated initializers; every field is optional:
// Transaction{.type = TransactionType::deposit, .amount = BigFloat::num(100)}.
struct Transaction {
    TransactionType type = TransactionType::feeOrCommission;
    QDateTime datetime = JsonRead::smallestDateTime();
    QString symbol;
    BigFloat amount;
    QString amountCurrency;
    QString notes;
    BigFloat quantity;
    // The exchange's own id of the record, when it has one ("sourceId", written only when set):
    // the record's identity in the trading cache.
    std::optional<QString> sourceId;

    // Raises JsonFieldError on a missing key or a malformed date or amount.
    static Transaction fromJson(const Json& map);
    // The transactions of a list; one that fails to read is logged and skipped.
    static std::vector<Transaction> listFromJson(const Json& list);
    Json toJson() const;

    bool operator==(const Transaction& o) const {
        return type == o.type && datetime == o.datetime && symbol == o.symbol && amount == o.amount &&
               amountCurrency == o.amountCurrency && notes == o.notes && quantity == o.quantity &&
               sourceId == o.sourceId;
    }
};

// JSON form for nlohmann's conversions (Json(value), json.get<Transaction>()): toJson / fromJson.
void to_json(Json& json, const Transaction& value);
void from_json(const Json& json, Transaction& value);

}  // namespace zt
