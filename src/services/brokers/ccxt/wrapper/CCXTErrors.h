#pragma once

#include <QString>

#include "core/js_engine/JsEvaluationResult.h"
#include "core/result/ServerException.h"

namespace zt {

// The words of an exchange's refusal. The library wraps them in its own text: its exchange id
// and the exchange's whole reply ("okx {"code":"1","data":[{"sCode":"51008","sMsg":"Order
// failed. Insufficient USDT balance in account."}],"msg":""}"), and the script bridge adds
// "Eval failed: ".
namespace CCXTErrors {

// The exchange's own message where the reply carries one: OKX "sMsg" then "msg", Bybit
// "retMsg", KuCoin and Bitget "msg", Kraken's "error" list (without its "EOrder:" category),
// Bitfinex "message" and its list replies. Otherwise the library's message without the
// script bridge's "Eval failed: ".
QString plainMessage(const QString& errorText);

// The refusal of a script result, in plain words after prefix; the library's error class and
// its whole text go to the log under what (for example "okx refused an order").
ServerException refusal(const JsEvaluationResult& result, const QString& prefix, const QString& what);

}  // namespace CCXTErrors

}  // namespace zt
