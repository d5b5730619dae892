/*
 * Holds the text side of the broker's stream protocol: it builds the auth and subscribe messages,
 * recognizes error messages and maps their codes to explanations, and reports stream errors and
 * the stream's end. updateAskBid writes ask and bid, and the snapshot poller uses it for each
 * latest quote.
 */
#include "services/brokers/alpaca/AlpacaWS.h"

#include "core/log/LogService.h"
#include "core/result/ServerException.h"
#include "core/json/JsonRead.h"

#include <cstdio>

namespace zt {

const QString AlpacaWS::doneMessage = QStringLiteral("done - stream closed");
const QString AlpacaWS::snapshotFallbackMessage =
    QStringLiteral("Alpaca's live quote stream did not accept this sign-in: quotes are refreshed every 2 seconds instead.");

bool AlpacaWS::isAuthFailure(const Json& message) {
    // Only an object whose "T" is "error" can be an auth failure; anything else, including a
    // non-object, gives false without raising.
    if (!message.is_object() || message.value("T", Json()) != "error") return false;
    const Json code = message.value("code", Json());
    // A code that is missing or is not an integer never matches.
    return code.is_number_integer() && code.get<qint64>() == authFailedCode;
}

std::optional<QString> AlpacaWS::errorText(qint64 code) {
    // The known codes 400 to 409 and 500 have texts; any other code gives none.
    switch (code) {
        case 400: return QStringLiteral("invalid syntax: The message you sent to the server was not in the expected format");
        case 401: return QStringLiteral("not authenticated: You have attempted to subscribe or unsubscribe before authentication.");
        case 402: return QStringLiteral("auth failed: You have provided invalid authentication credentials.");
        case 403: return QStringLiteral("already authenticated: You have already successfully authenticated during your current session.");
        case 404:
            return QStringLiteral("auth timeout: You failed to successfully authenticate after connecting. You have a few "
                                  "seconds to authenticate after connecting.");
        case 405:
            return QStringLiteral("symbol limit exceeded: The symbol subscription request you sent would put you over the "
                                  "limit set by your subscription package. If this happens your symbol subscriptions are "
                                  "the same as they were before you sent the request that failed.");
        case 406: return QStringLiteral("connection limit exceeded: You already have an ongoing authenticated session.");
        case 407:
            return QStringLiteral("slow client: You may receive this if you are too slow to process the messages sent by "
                                  "the server. Please note that this is not guaranteed to arrive before you are "
                                  "disconnected to avoid keeping slow connections active forever.");
        case 408: return QStringLiteral("v2 not enabled: Your account does not have access to Data v2.");
        case 409:
            return QStringLiteral("insufficient subscription: You have attempted to access a data source not available in "
                                  "your subscription package.");
        case 500:
            return QStringLiteral("internal error: An unexpected error occurred on our end and Alpaca is investigating the issue.");
        default: return std::nullopt;
    }
}

void AlpacaWS::handleStreamError(const Json& message) {
    if (!message.is_object() || message.value("T", Json()) != "error") return;
    const Json code = message.value("code", Json());
    // The raw code is logged for every error message, even one without a code.
    LogService::error(QStringLiteral("alpaca stream error ") + QString::fromStdString(code.dump()));
    // Only a known integer code raises, with its text; unknown or non-integer codes are logged and
    // the call returns normally.
    if (code.is_number_integer())
        if (auto text = errorText(code.get<qint64>())) throw ServerException(*text);
}

void AlpacaWS::updateAskBid(Instrument& instrument, const Json& quote) {
    const JsonReply read(quote);
    // Both prices are read before either stat is written, so a failed read changes neither.
    const double ask = read.number("ap");
    const double bid = read.number("bp");
    instrument.stats.ask = ask;
    instrument.stats.bid = bid;
}

void AlpacaWS::onStreamError(const QString& error) {
    LogService::error(error);
}

void AlpacaWS::onStreamDone() {
    // The end goes to standard output and is flushed at once, so it shows even when output is
    // buffered.
    std::fprintf(stdout, "%s\n", qPrintable(doneMessage));
    std::fflush(stdout);
}

QString AlpacaWS::authenticationMessage(const QString& accessToken) {
    // Dumping the token as a JSON string quotes and escapes it, so quotes or backslashes in it
    // cannot break the message.
    const std::string secret = Json(accessToken.toStdString()).dump();
    return QStringLiteral("{\"action\": \"auth\", \"key\": \"oauth\", \"secret\": ") + QString::fromStdString(secret) +
           QLatin1Char('}');
}

QString AlpacaWS::subscriptionMessage(const QString& symbol) {
    // One message subscribes the symbol to both quotes and bars.
    const Json message{{"action", "subscribe"},
                       {"quotes", Json::array({symbol.toStdString()})},
                       {"bars", Json::array({symbol.toStdString()})}};
    return QString::fromStdString(message.dump());
}

}  // namespace zt
