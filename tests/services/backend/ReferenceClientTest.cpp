/*
 * Runs a reference client script against a BackendStandIn, keeps its five recorded requests, and
 * then makes the same steps with SupabaseClient: sign-up, sign-in, upload, download and a function
 * call. The two request lists must match one by one on method, path, query and three headers.
 * Access-token bearers are masked first, since tokens differ per session.
 */
#include <gtest/gtest.h>

#include "BackendStandIn.h"
#include "services/backend/SupabaseClient.h"
#include "support/TestSupport.h"

using namespace zt;
using namespace zt::test;

namespace {

// What must agree between two clients: method, path, query and the headers that carry the
// key, the bearer and the content type.
Json essentials(const Json& requests) {
    Json out = Json::array();
    for (const Json& r : requests) {
        Json headers = Json::object();
        for (const char* name : {"apikey", "authorization", "content-type"})
            headers[name] = r["headers"].contains(name) ? r["headers"][name] : Json(nullptr);
        out.push_back(Json{{"method", r["method"]}, {"path", r["path"]}, {"query", r["query"]}, {"headers", headers}});
    }
    return out;
}

// The bearer differs per session; it must be the anonymous key in both or a token in both.
Json withoutTokens(Json requests) {
    for (Json& r : requests) {
        std::string& bearer = r["headers"]["authorization"].get_ref<std::string&>();
        // Only bearers starting "Bearer at-" are masked, e.g. "Bearer at-123" becomes "Bearer
        // <access token>". The anonymous-key bearer stays unmasked and must match exactly.
        if (bearer.rfind("Bearer at-", 0) == 0) bearer = "Bearer <access token>";
    }
    return requests;
}

}  // namespace

TEST(ReferenceClient, OurRequestsMatchThoseOfTheReferenceClient) {
    TempSupportFolder support;
    BackendStandIn standIn;
    const QString object = QStringLiteral("user-1/user_context.json");
    const QString text = QStringLiteral(R"({"watchlists":[{"name":"Crypto à suivre – ¥"}]})");

    const QByteArray reference = runNode({sourcePath("tests/tools/supabase_reference.js"), standIn.url().toString(),
                                          BackendStandIn::anonKey, "reference@example.com", object, text});
    // The reference round trip must itself succeed before its requests are taken as the model.
    ASSERT_EQ(Json::parse(reference.toStdString())["downloaded"], text.toStdString());
    const Json theirs = withoutTokens(essentials(standIn.requests()));
    ASSERT_EQ(theirs.size(), 5u) << theirs.dump(1);
    // Cleared so our requests are counted from the first.
    standIn.reset();

    SupabaseClient client(standIn.settings(), std::make_shared<MemorySecureStore>());
    run(client.auth().signUp("ours@example.com", "secret-1"));
    run(client.auth().signInWithPassword(BackendStandIn::email, BackendStandIn::password));
    const QString token = client.auth().currentSession()->accessToken;
    run(client.storage().upload("user_account", object, text.toUtf8(), StorageClient::contentTypeOf(object), true));
    EXPECT_EQ(QString::fromUtf8(run(client.storage().download("user_account", object))), text);
    // The bearer header is built by hand from the session's access token.
    run(client.functions().invoke("wp_syncuser", Json{{"event", "update"}}, {{"Authorization", "Bearer " + token.toUtf8()}}));
    const Json ours = withoutTokens(essentials(standIn.requests()));

    ASSERT_EQ(ours.size(), theirs.size()) << "ours: " << ours.dump(1) << "\ntheirs: " << theirs.dump(1);
    // Compared in order, so the sequence must agree as well as each request.
    for (size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(ours[i], theirs[i]) << "request " << i;
}
