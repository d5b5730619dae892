/*
 * Checks that a request sent through SmartHttpClient over CorsProxyHttpClient reaches the backend
 * as a single "cors_proxy" server-function call. That call must carry the signed-in user's bearer,
 * and the relayed target reply must come back. The fixture builds a temporary support folder, a
 * BackendStandIn, a SupabaseClient with an in-memory secure store, and the client chain. Failures
 * are driven through the fault and hold controls, then read back from the server's records and
 * from the log text.
 */
#include <gtest/gtest.h>

#include "BackendStandIn.h"
#include "core/async/Cancellation.h"
#include "core/http/CorsProxyHttpClient.h"
#include "core/http/HttpErrors.h"
#include "core/http/SmartHttpClient.h"
#include "core/result/ServerException.h"
#include "services/backend/BackendServerFunctions.h"
#include "support/TestSupport.h"

using namespace zt;
using namespace zt::test;

namespace {

struct RelayFixture : ::testing::Test {
    TempSupportFolder support;
    BackendStandIn standIn;
    // Members are built in declaration order, so standIn exists before its settings are read here,
    // and client exists before http takes it.
    SupabaseClient client{standIn.settings(), std::make_shared<MemorySecureStore>()};
    SmartHttpClient http{"binance", std::make_shared<CorsProxyHttpClient>(std::make_shared<BackendServerFunctions>(client))};

    HttpRequest request(QByteArray method) {
        HttpRequest r;
        r.method = method;
        r.url = QUrl("https://api.binance.com/api/v3/order?symbol=BTCUSDT&signature=abc");
        r.headers = {{"X-MBX-APIKEY", "my-api-key"}};
        // The non-ASCII "été" checks that the body is relayed byte for byte. GET carries no body
        // and is expected back as "".
        r.body = method == "GET" ? QByteArray() : QByteArray("side=BUY&note=été");
        return r;
    }
};

}  // namespace

TEST_F(RelayFixture, RequestsPassThroughUnchangedAsTheSignedInUser) {
    run(client.auth().signInWithPassword(BackendStandIn::email, BackendStandIn::password));
    for (const QByteArray method : {"GET", "POST"}) {
        // Reset on each round so calls() holds only this method's function call.
        standIn.reset();
        const HttpResponse response = run(http.send(request(method)));
        EXPECT_EQ(response.statusCode, 200);
        EXPECT_EQ(response.header("Content-Type"), "application/json");
        const Json relayed = Json::parse(response.body.toStdString())["relayed"];
        EXPECT_EQ(relayed, (Json{{"target_uri", "https://api.binance.com/api/v3/order?symbol=BTCUSDT&signature=abc"},
                                 {"method", method.toStdString()},
                                 {"headers", {{"X-MBX-APIKEY", "my-api-key"}}},
                                 {"body", method == "GET" ? "" : "side=BUY&note=été"}}));
        const Json calls = standIn.calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0]["name"], "cors_proxy");
        // The call must carry the session's access token as bearer, not the anonymous key.
        EXPECT_EQ(calls[0]["authorization"], ("Bearer " + client.auth().currentSession()->accessToken).toStdString());
    }
}

TEST_F(RelayFixture, FailuresAreLoggedWithoutWhatWasRelayedAndRaised) {
    // Nobody signed in: nothing is sent.
    EXPECT_ANY_THROW(run(http.send(request("POST"))));
    EXPECT_TRUE(standIn.calls().empty());

    run(client.auth().signInWithPassword(BackendStandIn::email, BackendStandIn::password));
    // The fault is used once, so only the next relay call gets the 500.
    standIn.fault("/functions/v1/cors_proxy", 500, Json{{"error", "upstream refused"}});
    try {
        run(http.send(request("GET")));
        FAIL() << "no error";
    } catch (const ServerException& e) {
        // The relay's JSON error body becomes the exception's text.
        EXPECT_EQ(e.toString(), R"({"error":"upstream refused"})");
    }
    EXPECT_EQ(standIn.requests().size(), 2u);  // sign-in and one relay call: no retry

    standIn.fault("/functions/v1/cors_proxy", 502, Json{{"error", "bad gateway"}});
    // A 502 from the function surfaces as FunctionException, not as the target's answer.
    EXPECT_THROW(run(http.send(request("POST"))), FunctionException);

    // A 2xx that carries no target's reply is the relay's failure too, never a target's answer.
    for (const Json& answer : {Json{{"error", "upstream refused"}}, Json{{"status", "400"}, {"body", ""}},
                               Json{{"status", 400}, {"body", Json{{"code", -2010}}}}}) {
        // Each single-use fault covers one round: a bare error, a string status and a numeric
        // status whose body is not a reply.
        standIn.fault("/functions/v1/cors_proxy", 200, answer);
        EXPECT_THROW(run(http.send(request("POST"))), FunctionException) << answer.dump();
    }

    const QString log = support.logText();
    // Six issues in all: the signed-out attempt, the 500, the 502 and the three malformed 2xx
    // answers.
    EXPECT_EQ(log.count("CORS proxy issue"), 6);
    // The log must hold neither the API key header, the body, the signed query nor the relay's
    // error text.
    for (const char* secret : {"my-api-key", "side=BUY", "signature=abc", "upstream refused"})
        EXPECT_FALSE(log.contains(secret)) << secret;
}

// A relayed request whose owner cancels it ends at once, function call included: it raises the
// cancellation, and neither the relay nor the network is blamed.
TEST_F(RelayFixture, ACancelledRequestEndsItsFunctionCallAtOnce) {
    // Records what the callback is given. It stays empty if the callback never runs.
    std::vector<bool> relayed;
    SmartHttpClient watched{"binance", std::make_shared<CorsProxyHttpClient>(std::make_shared<BackendServerFunctions>(client),
                                                                             [&](bool answered) { relayed.push_back(answered); })};
    run(client.auth().signInWithPassword(BackendStandIn::email, BackendStandIn::password));
    // Holds the next POST to the function path, so the relay call stays open until release. The
    // GET being relayed still travels as a POST function call.
    standIn.hold("POST", "/functions/v1/cors_proxy");
    HttpRequest held = request("GET");
    held.cancellation = std::make_shared<Cancellation>();
    auto outcome = startTask(watched.send(held));
    // Waits until the call has reached the server and is held, so the cancel lands mid-call.
    ASSERT_TRUE(pumpUntil([&] { return standIn.heldCount() == 1; }));
    held.cancellation->cancel();
    // Done right after cancel, with no event pumping, shows that cancellation ends the task at
    // once.
    ASSERT_TRUE(outcome->done);
    EXPECT_THROW(outcome->get(), HttpCancelledError);
    EXPECT_TRUE(relayed.empty());
    EXPECT_FALSE(support.logText().contains("CORS proxy issue"));
    // Lets the held answer go before the fixture stops the server.
    standIn.release();
}
