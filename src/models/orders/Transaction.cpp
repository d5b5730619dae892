/*
 * Reads and writes a Transaction as a JSON object. fromJson reads each field in turn and hands the
 * quantity to readQuantity, which accepts text, an integer or a real number. toJson writes the
 * amount and the quantity as decimal text, so a record written here reads its quantity back
 * through the text branch. listFromJson reads a list item by item through fromJson.
 */
#include "models/orders/Transaction.h"

#include "core/json/JsonRead.h"
#include "models/common/Decimals.h"

namespace zt {

namespace {
// "quantity" is text; a number reads as that number; any other value reads as 0 (logged).
BigFloat readQuantity(const Json& map) {
    // A missing quantity throws, unlike symbol, notes or amountCurrency, which read as "" when
    // absent.
    auto it = map.find("quantity");
    if (it == map.end()) throw JsonFieldError("Missing key \"quantity\"");
    // Exactly as written, beyond the range of a 64-bit integer too.
    if (it->is_number_integer()) return BigFloat::parse(it->dump());
    if (it->is_number()) {
        // A fractional number such as 0.5 goes through Decimals::fromDouble; a NaN result is an
        // error, not a value.
        const BigFloat value = Decimals::fromDouble(it->get<double>());
        if (value.isNaN()) throw JsonFieldError("Invalid quantity (key \"quantity\")");
        return value;
    }
    // A JSON null lands here too and reads as zero, while a missing key throws above.
    if (!it->is_string()) {
        json_detail::reportError(JsonFieldError(std::string("type '") + it->type_name() +
                                                "' is not a subtype of type 'String' (key \"quantity\")"));
        return BigFloat::zero();
    }
    auto value = BigFloat::tryParse(std::string_view(it->get_ref<const std::string&>()));
    // Text that does not parse as a decimal, such as "abc", throws rather than reading as zero.
    if (!value) throw JsonFieldError("Invalid decimal \"" + it->get<std::string>() + "\" (key \"quantity\")");
    return *value;
}
}  // namespace

Transaction Transaction::fromJson(const Json& map) {
    if (!map.is_object()) json_detail::fail("transaction", "Map", map);
    const JSonSupport json(map);
    Transaction t;
    t.type = json.fromEnum("type", TransactionType::feeOrCommission);
    t.datetime = JsonRead::requireDateTime(map, "dateTime");
    t.symbol = JsonRead::textOrEmpty(json, "symbol");
    t.amountCurrency = JsonRead::textOrEmpty(json, "amountCurrency");
    t.notes = JsonRead::textOrEmpty(json, "notes");
    t.amount = JsonRead::requireDecimal(map, "amount");
    t.quantity = readQuantity(map);
    // A sourceId that is not text is ignored, which makes UserTradingContext::transactionKey fall
    // back to its field-based key.
    if (const auto source = map.find("sourceId"); source != map.end() && source->is_string())
        t.sourceId = QString::fromStdString(source->get<std::string>());
    return t;
}

std::vector<Transaction> Transaction::listFromJson(const Json& list) {
    return JsonRead::readList<Transaction>(list, [](const Json& e) { return fromJson(e); });
}

Json Transaction::toJson() const {
    Json j = Json::object();
    j["type"] = enumName(type);
    j["dateTime"] = JsonRead::isoText(datetime);
    j["symbol"] = symbol.toStdString();
    // Amount and quantity go out as text so their decimals stay exact.
    j["amount"] = amount.toString();
    j["amountCurrency"] = amountCurrency.toStdString();
    j["notes"] = notes.toStdString();
    j["quantity"] = quantity.toString();
    // An unset sourceId writes no key, so fromJson leaves it unset again on reading.
    if (sourceId) j["sourceId"] = sourceId->toStdString();
    return j;
}

void to_json(Json& json, const Transaction& value) { json = value.toJson(); }

void from_json(const Json& json, Transaction& value) { value = Transaction::fromJson(json); }

}  // namespace zt
