/*
 * Tests the bridge between the broker connector and the ccxt script engine, each against a stub
 * bundle from CcxtStubBundle. A CCXTWrapper is built with the bundle path, its engine is started,
 * the stub is configured and its recorded calls are cleared. A call is then made, and the calls
 * the stub recorded are read back with callsOf or stubCalls. The cases cover how credentials reach
 * the exchange constructor, sandbox mode, another try after a bundle fails to load, a new process
 * after a hung script, and what a connector does before it connects.
 */
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include "CcxtTestSupport.h"
#include "core/result/ServerException.h"
#include "services/brokers/ccxt/CcxtBrokerConnector.h"
#include "services/brokers/ccxt/wrapper/BrokerManager.h"
#include "services/brokers/ccxt/wrapper/CCXTWrapper.h"

using namespace zt;
using namespace zt::test;
using namespace std::chrono_literals;

namespace {

// Points the bridge at the stub bundle; every other option keeps its default.
CCXTBridgeOptions stubOptions(const CcxtStubBundle& bundle) {
    CCXTBridgeOptions options;
    options.bundlePath = bundle.path();
    return options;
}

TEST(CCXTWrapper, CredentialsArriveIntactAndNeverComeBack) {
    CcxtStubBundle bundle;
    CCXTWrapper wrapper(QStringLiteral("okx"), stubOptions(bundle));
    awaitTask(wrapper.initializeJSEngine());
    configureStub(wrapper, {{"has", {{"fetchPositions", true}, {"createLimitOrder", true}}},
                            {"timeframes", {{"1m", "1m"}}}});
    // Drops the calls made while starting and configuring, including the construct without
    // credentials made at start, so exactly one construct is left from connect.
    clearCalls(wrapper);

    // The secret mixes single and double quotes, a backslash and a line break, and the key and
    // passphrase carry a quote each, so the checks below show that each value reaches the
    // constructor unchanged.
    const QString secret = QStringLiteral("s'e\"c\\r\net");
    const Json info = awaitTask(wrapper.connect(QStringLiteral("key\"1"), secret, QStringLiteral("pa'ss"), false));

    const Json constructed = callsOf(wrapper, "construct");
    ASSERT_EQ(constructed.size(), 1u);
    // Each recorded call is an array; element 2 of the construct call is the configuration object
    // given to the exchange.
    const Json config = constructed[0][2];
    EXPECT_EQ(config["apiKey"], "key\"1");
    EXPECT_EQ(QString::fromStdString(config["secret"].get<std::string>()), secret);
    EXPECT_EQ(config["password"], "pa'ss");
    EXPECT_EQ(config["options"], Json({{"adjustForTimeDifference", true}}));
    std::vector<std::string> keys;
    for (const auto& [key, value] : config.items()) keys.push_back(key);
    // The key order is checked as well: the three credentials come first, then options holding
    // adjustForTimeDifference.
    EXPECT_EQ(keys, (std::vector<std::string>{"apiKey", "password", "secret", "options"}));

    // What comes back is the capabilities only.
    EXPECT_EQ(info["hasFetchPositions"], true);
    EXPECT_EQ(info["hasCreateLimitOrder"], true);
    EXPECT_EQ(info["timeframes"], Json({{"1m", "1m"}}));
    EXPECT_FALSE(info.contains("apiKey"));
    EXPECT_FALSE(info.contains("secret"));
    EXPECT_FALSE(info.contains("password"));
    // Searching the whole serialized result finds the passphrase under any key, not only under the
    // three names checked above.
    EXPECT_EQ(info.dump().find("pa'ss"), std::string::npos);
    // With false as the last argument, connect makes no setSandboxMode call at all.
    EXPECT_TRUE(callsOf(wrapper, "setSandboxMode").empty());
    // Positions are supported because the stub's has map sets fetchPositions.
    EXPECT_TRUE(awaitTask(wrapper.broker().supportPositions()));
}

TEST(CCXTWrapper, EmptyPassphraseIsLeftOutAndSandboxFollowsCreation) {
    CcxtStubBundle bundle;
    CCXTWrapper wrapper(QStringLiteral("kraken"), stubOptions(bundle));
    awaitTask(wrapper.initializeJSEngine());
    clearCalls(wrapper);
    // An empty QString passphrase is left out of the config rather than sent as an empty value;
    // the final true asks for sandbox mode.
    awaitTask(wrapper.connect(QStringLiteral("k"), QStringLiteral("s"), QString(), true));
    const Json calls = stubCalls(wrapper);
    // Exactly two calls: the construct, then setSandboxMode, so sandbox mode is set on the
    // exchange that was just made.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0][0], "construct");
    EXPECT_FALSE(calls[0][2].contains("password"));
    EXPECT_EQ(calls[1], Json({"setSandboxMode", true}));
    // has['fetchPositions'] missing: no positions.
    EXPECT_FALSE(awaitTask(wrapper.broker().supportPositions()));
}

TEST(CCXTWrapper, ABundleThatFailsToLoadIsTriedAgainAtTheNextUse) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.js"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The bundle throws as soon as it runs, so starting the engine fails with that error's
        // text.
        file.write("throw new Error('broken bundle');");
    }
    CCXTBridgeOptions options;
    options.bundlePath = path;
    CCXTWrapper wrapper(QStringLiteral("okx"), options);
    try {
        awaitTask(wrapper.initializeJSEngine());
        FAIL() << "the broken bundle loaded";
    } catch (const ServerException& e) {
        EXPECT_TRUE(e.toString().contains(QStringLiteral("broken bundle"))) << e.what();
    }
    // The failed start leaves the wrapper unstarted, and the next initializeJSEngine below tries
    // again.
    EXPECT_FALSE(wrapper.isStarted());

    CcxtStubBundle bundle;
    {
        // The same path now holds the working stub, so the second try reads the file again instead
        // of keeping the earlier failure.
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(bundle.path(), path));
    }
    awaitTask(wrapper.initializeJSEngine());
    EXPECT_TRUE(wrapper.isStarted());
    EXPECT_EQ(callsOf(wrapper, "construct").size(), 1u);  // the exchange without credentials
}

TEST(CCXTWrapper, AfterATimedOutScriptTheExchangeIsMadeAgainWithTheSameCredentials) {
    CcxtStubBundle bundle;
    CCXTBridgeOptions options = stubOptions(bundle);
    // With a 1.5 s request timeout the hung fetchBalance fails soon; the startup allowance is set
    // apart at 5 s.
    options.runtime.requestTimeout = 1500ms;
    options.runtime.startupAllowance = 5000ms;
    CCXTWrapper wrapper(QStringLiteral("okx"), options);
    // connect is called without initializeJSEngine first, so it starts the engine itself.
    awaitTask(wrapper.connect(QStringLiteral("key"), QStringLiteral("secret"), QStringLiteral("pass"), false));
    // The stub's $hang response keeps fetchBalance from answering, so the evaluate below runs into
    // the timeout.
    configureStub(wrapper, {{"responses", {{"fetchBalance", {{"$hang", true}}}}}});

    const auto hung = awaitTask(wrapper.evaluate(QStringLiteral("return await globalThis.exchange.fetchBalance();")));
    EXPECT_TRUE(hung.isError);
    // The timeout comes back as an error result rather than an exception, and its text says the
    // engine was restarted.
    EXPECT_TRUE(hung.text.contains(QStringLiteral("restarted"))) << hung.text.toStdString();

    // The new child has a fresh stub (its own globals) and an exchange with the same key.
    const auto key = awaitTask(wrapper.evaluate(
        QStringLiteral("return [globalThis.exchange.apiKey, globalThis.exchange.secret, globalThis.exchange.password];")));
    ASSERT_FALSE(key.isError) << key.text.toStdString();
    // The credentials given to connect are set again on the exchange in the new process.
    EXPECT_EQ(key.value, Json({"key", "secret", "pass"}));
}

TEST(CcxtBrokerConnector, ConstructingStartsNoProcessAndUnknownNamesAreRefused) {
    CcxtStubBundle bundle;
    CcxtBrokerConnector::Dependencies deps;
    deps.bridge = stubOptions(bundle);
    for (const QString& name : CcxtBrokerConnector::exchangeNames) {
        CcxtBrokerConnector connector(name, deps);
        // Construction alone leaves the script engine unstarted and the connector unconnected,
        // with no timeframes and d1 as the default.
        EXPECT_FALSE(connector.ccxt().isStarted()) << name.toStdString();
        EXPECT_FALSE(connector.isConnected());
        EXPECT_TRUE(connector.support().timeframes.empty());
        EXPECT_EQ(connector.support().defaultTimeframe, InstrumentTimeframe::d1);
        // Each exchange has its logo, asked small first and then larger.
        EXPECT_EQ(connector.getBrokerIcon(16).width(), 16);
        const QImage logo = connector.getBrokerIcon(32);
        EXPECT_EQ(logo.width(), 32) << name.toStdString();
        // The centre pixel of the 32-pixel logo must not be fully transparent, so a blank image
        // fails.
        EXPECT_GT(qAlpha(logo.pixel(16, 16)), 0) << name.toStdString();
    }
    // A name outside exchangeNames makes the constructor throw.
    EXPECT_THROW(CcxtBrokerConnector(QStringLiteral("Nowhere"), deps), std::invalid_argument);
    EXPECT_EQ(CcxtBrokerConnector::brokersInfo().size(), 11u);
}

}  // namespace
