#pragma once

#include "core/enums/EnumInfo.h"
#include "core/json/Json.h"
#include "models/instruments/Instrument.h"

#include <QString>
#include <optional>

namespace zt {

// Where one market-data stream stands: socket open and no message yet, authentication sent,
// subscriptions sent.
ZT_ENUM(AlpacaDataStreamState, connecting, authenticating, streaming)

// The market-data streams' messages and errors.
class AlpacaWS {
public:
    static const QString doneMessage;  // "done - stream closed"
    // Shown when a stream refuses the OAuth sign-in and quotes come from snapshots instead.
    static const QString snapshotFallbackMessage;
    static constexpr qint64 authFailedCode = 402;

    // Whether the message is the stream's "auth failed" error.
    static bool isAuthFailure(const Json& message);

    // The text of a stream error code (400 to 409, 500); none for any other code.
    static std::optional<QString> errorText(qint64 code);
    // For an error message ("T" "error"): logs "alpaca stream error <code>" and raises the
    // code's ServerException when it has a text. Anything else passes.
    static void handleStreamError(const Json& message);
    // ask := "ap", bid := "bp" (numbers, else JsonFieldError).
    static void updateAskBid(Instrument& instrument, const Json& quote);
    // Writes the error's text to the log.
    static void onStreamError(const QString& error);
    // Writes "done - stream closed" to the console.
    static void onStreamDone();

    // {"action": "auth", "key": "oauth", "secret": "<token>"}, one blank after each colon and comma.
    static QString authenticationMessage(const QString& accessToken);
    // {"action":"subscribe","quotes":["<symbol>"],"bars":["<symbol>"]}
    static QString subscriptionMessage(const QString& symbol);
};

}  // namespace zt
