/*
 * Tests JSRuntimeAsync, which runs JavaScript in a Node.js child process built by
 * JSFactory::createAsync and started with start(). Each request goes through evaluate and blocks
 * on QCoro::waitFor. The result is an isError flag, the reply text and a JSON value. Requests run
 * one at a time in order. A hung or over-long reply restarts the child, which then gets its loaded
 * libraries again but loses any globals set by evaluated code.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <qcoro/qcorotask.h>
#include <stdexcept>

#include "QStringPrinter.h"
#include "core/js_engine/JSFactory.h"
#include "support/AsyncTestSupport.h"
#include "support/TestSupport.h"

using namespace zt;
using namespace std::chrono_literals;

namespace {

// Blocks until the child has started; an error from start() is not passed on here.
std::unique_ptr<JSRuntimeAsync> startedRuntime(JsAsyncOptions options = {}) {
    auto js = JSFactory::createAsync(std::move(options));
    QCoro::waitFor(js->start());
    return js;
}

// With isAsync, the code runs as an async body that gives its value by return. Otherwise the value
// of its last expression is the result. args reach the code as the variable args.
JsEvaluationResult run(JSRuntimeAsync& js, const QString& code, bool isAsync = false,
                       Json args = nullptr) {
    return QCoro::waitFor(js.evaluate(code, isAsync, std::move(args)));
}

TEST(JSRuntimeAsync, EvaluatesInTheChildProcess) {
    auto js = startedRuntime();
    EXPECT_GT(js->processId(), 0);

    const auto sum = run(*js, "1+1");
    EXPECT_FALSE(sum.isError);
    EXPECT_EQ(sum.text, "2");
    EXPECT_EQ(sum.value, 2);

    // Code whose last statement is a declaration gives empty text and a null value.
    const auto nothing = run(*js, "let unused = 1;");
    EXPECT_FALSE(nothing.isError);
    EXPECT_EQ(nothing.text, "");
    EXPECT_TRUE(nothing.value.is_null());

    const auto awaited = run(*js, "const v = await Promise.resolve(20); return {v: v + 1, s: [true]};", true);
    EXPECT_EQ(awaited.value, (Json{{"v", 21}, {"s", {true}}}));
    EXPECT_EQ(awaited.text, R"({"v":21,"s":[true]})");

    const auto rejected = run(*js, "await Promise.reject(new Error('x')); return 1;", true);
    EXPECT_TRUE(rejected.isError);
    // A rejection gives the same "Eval failed: " text in both text and value.
    EXPECT_EQ(rejected.text, "Eval failed: x");
    EXPECT_EQ(rejected.value, "Eval failed: x");

    const auto thrown = run(*js, "null.field");
    EXPECT_TRUE(thrown.isError);
    EXPECT_TRUE(thrown.text.startsWith("Eval failed: Cannot read properties of null")) << thrown.text.toStdString();

    // Script output goes to standard error and leaves the replies alone.
    EXPECT_EQ(run(*js, "console.log('noise ###END_RESPONSE###'); 'quiet'").text, "quiet");
}

TEST(JSRuntimeAsync, ValuesTravelAsArgumentsAndMarkersInsideDataAreHarmless) {
    auto js = startedRuntime();
    // Quotes, backslashes, a newline, marker-like text and characters outside ASCII: the echo
    // comes back equal, so the values travel as data and never as code.
    const Json args = {{"secret", "s3cr3t'\"\\\n###END###"},
                       {"markers", {"###CODE###", "###END_RESPONSE###"}},
                       {"text", "é 😀 中"},
                       {"n", 2.5}};
    const auto echoed = run(*js, "return args;", true, args);
    EXPECT_FALSE(echoed.isError) << echoed.text.toStdString();
    EXPECT_EQ(echoed.value, args);

    const auto code = run(*js, "'###END###'.length + '###CODE###'.length + args.n", false, args);
    // '###END###' is 9 characters long and '###CODE###' is 10, and 9 + 10 + 2.5 = 21.5. Non-async
    // code sees args too.
    EXPECT_EQ(code.text, "21.5");
}

TEST(JSRuntimeAsync, CodeDeclarationsAreLocalWhileGlobalsAndLibrariesStay) {
    auto js = startedRuntime();
    run(*js, "var temporary = 1; function helper() {}");
    // var and function declarations in evaluated code do not outlast the request, but assignments
    // to globalThis do.
    EXPECT_EQ(run(*js, "typeof temporary + ' ' + typeof helper").text, "undefined undefined");
    run(*js, "globalThis.kept = 5");
    EXPECT_EQ(run(*js, "kept").text, "5");

    const auto loaded = QCoro::waitFor(js->loadLibrary("var fromLibrary = 7; function libraryFn() { return 8; }"));
    EXPECT_FALSE(loaded.isError) << loaded.text.toStdString();
    // A library's top-level declarations stay global for later requests.
    EXPECT_EQ(run(*js, "libraryFn() + fromLibrary").text, "15");
    EXPECT_EQ(run(*js, "self === globalThis").text, "true");
}

TEST(JSRuntimeAsync, LoadsTheExchangeLibrary) {
    QFile bundle(QDir(test::npmDir()).filePath("node_modules/ccxt/dist/ccxt.browser.min.js"));
    // The bundle must be installed under the npm folder, or the test stops here.
    ASSERT_TRUE(bundle.open(QIODevice::ReadOnly)) << bundle.fileName().toStdString();
    const QString library = QString::fromUtf8(bundle.readAll());

    auto js = startedRuntime();
    const auto loaded = QCoro::waitFor(js->loadLibrary(library));
    // Only the first 500 characters of a failure are printed.
    ASSERT_FALSE(loaded.isError) << loaded.text.left(500).toStdString();
    const auto id = run(*js, "new ccxt.kraken().id");
    EXPECT_FALSE(id.isError) << id.text.toStdString();
    EXPECT_EQ(id.text, "kraken");
    EXPECT_EQ(id.value, "kraken");

    // Credentials reach the exchange as arguments, never as code text.
    const auto created = run(*js,
        "globalThis.exchange = new ccxt.kraken({apiKey: args.apiKey, secret: args.secret});"
        "[exchange.apiKey === args.apiKey, exchange.secret === args.secret]",
        false, Json{{"apiKey", "key'\\"}, {"secret", "c2VjcmV0\n"}});
    EXPECT_EQ(created.value, Json({true, true}));
    EXPECT_EQ(run(*js, "return globalThis.exchange.has['fetchOHLCV'] === true;", true).value, true);
}

TEST(JSRuntimeAsync, LargeRequestsAndRepliesArriveWhole) {
    auto js = startedRuntime();
    // A 200000-character reply arrives whole.
    const auto plain = run(*js, "'x'.repeat(200000)");
    ASSERT_FALSE(plain.isError);
    EXPECT_EQ(plain.text, QString(200000, QChar('x')));

    // Every character escaped on the wire (6 bytes each), and text beyond one slice.
    const auto marked = run(*js, "'#é'.repeat(100000)");
    // Compared whole, not only by length.
    EXPECT_EQ(marked.text, QString("#é").repeated(100000));

    const QString literal(300000, QChar('y'));
    // 300000 characters of code text in a single request.
    EXPECT_EQ(run(*js, "'" + literal + "'.length").text, "300000");
}

TEST(JSRuntimeAsync, RequestThatNeverAnswersTimesOutAndTheChildRestarts) {
    JsAsyncOptions options;
    // Long enough for a child to start on a loaded machine, short enough to keep the test quick.
    options.requestTimeout = 1500ms;
    auto js = startedRuntime(options);
    // Counts each restart the runtime signals.
    QSignalSpy restarted(js.get(), &JSRuntimeAsync::restarted);
    ASSERT_FALSE(QCoro::waitFor(js->loadLibrary("var libraryMark = 'loaded';")).isError);
    run(*js, "globalThis.scratch = 1");
    const qint64 first = js->processId();

    // One promise that never settles and one busy loop: both outlast the 1500 ms limit.
    for (const auto& [code, isAsync] : {std::pair{"await new Promise(() => {}); return 1;", true},
                                         std::pair{"while (true) {}", false}}) {
        const auto hung = run(*js, code, isAsync);
        EXPECT_TRUE(hung.isError) << code;
        EXPECT_EQ(hung.text, "The script process did not answer within 1500 ms and was restarted");
        // The next request succeeds in a fresh child that has the library again.
        const auto next = run(*js, "libraryMark + ':' + typeof scratch");
        EXPECT_FALSE(next.isError) << next.text.toStdString();
        // The library was loaded again in the new child, but the scratch global died with the old
        // one.
        EXPECT_EQ(next.text, "loaded:undefined");
    }
    EXPECT_EQ(restarted.count(), 2);
    EXPECT_NE(js->processId(), first);
}

// The child cannot make the host hold more than the reply limit: a longer reply, or output
// while idle, fails and replaces the child, which gets its libraries again.
TEST(JSRuntimeAsync, OutputBeyondTheReplyLimitIsRefusedAndTheChildRestarts) {
    JsAsyncOptions options;
    options.maxReplyLength = 100000;
    auto js = startedRuntime(options);
    QSignalSpy restarted(js.get(), &JSRuntimeAsync::restarted);
    ASSERT_FALSE(QCoro::waitFor(js->loadLibrary("var libraryMark = 'loaded';")).isError);
    EXPECT_EQ(run(*js, "'x'.repeat(99000).length").text, "99000");
    // 99000 characters is under the 100000 limit, so the reply is accepted.
    EXPECT_EQ(run(*js, "'x'.repeat(99000)").text.size(), 99000);  // within the limit

    const qint64 first = js->processId();
    const auto tooLong = run(*js, "'x'.repeat(150000)");
    EXPECT_TRUE(tooLong.isError);
    EXPECT_EQ(tooLong.text, "The script process's reply is longer than 100000 characters; the process was restarted");
    EXPECT_EQ(restarted.count(), 1);
    EXPECT_NE(js->processId(), first);
    // The replacement child has the library again.
    EXPECT_EQ(run(*js, "libraryMark").text, "loaded");

    // Output without a request: the child is stopped at once and replaced at the next request.
    const qint64 second = js->processId();
    // The write runs after the reply to this request, while the runtime is idle. Its 300000
    // characters exceed the limit, so the host stops the child.
    EXPECT_EQ(run(*js, "setTimeout(() => process.stdout.write('y'.repeat(300000)), 0); 1").text, "1");
    // Waits up to 10000 ms for the new process id.
    EXPECT_TRUE(test::pumpUntil([&] { return js->processId() != second; }, 10000));
    EXPECT_EQ(run(*js, "libraryMark + ':' + (1 + 1)").text, "loaded:2");
    EXPECT_EQ(restarted.count(), 2);
}

// Bytes that are not UTF-8 fail the reply they belong to; the reader waits for that reply's
// end and the next request gets its own answer.
TEST(JSRuntimeAsync, MalformedUtf8FailsOnlyItsOwnReply) {
    auto js = startedRuntime();
    const auto broken = run(*js,
                            "process.stdout.write(Buffer.from([0xc3, 0x28, 0xff]));"
                            "await new Promise((r) => setTimeout(r, 300)); return 'late';",
                            true);
    // The bad bytes fail the reply while the child is still running the code.
    EXPECT_TRUE(broken.isError);
    EXPECT_EQ(broken.text, "The script process wrote malformed UTF-8");
    // Still waiting when the broken reply ends: that end is not taken for its own.
    const auto next = run(*js, "await new Promise((r) => setTimeout(r, 600)); return 1+2;", true);
    EXPECT_FALSE(next.isError) << next.text.toStdString();
    EXPECT_EQ(next.text, "3");
}

TEST(JSRuntimeAsync, RequestsWaitForTheOneInFlight) {
    auto js = startedRuntime();
    // All three requests start before any is awaited. fast would fail if it ran before slow had
    // set order.
    auto slow = js->evaluate(
        "await new Promise(r => setTimeout(r, 100)); globalThis.order = ['slow']; return 'slow';", true);
    auto fast = js->evaluate("globalThis.order.push('fast'); 'fast'");  // fails if it ran early
    auto third = js->evaluate("return args;", true, Json{{"third", 3}});
    // Awaiting fast first still gives slow's result before it, as the final order shows.
    const auto fastResult = QCoro::waitFor(fast);
    EXPECT_EQ(fastResult.text, "fast");
    EXPECT_EQ(QCoro::waitFor(slow).text, "slow");
    EXPECT_EQ(QCoro::waitFor(third).value, (Json{{"third", 3}}));
    EXPECT_EQ(run(*js, "order").value, Json({"slow", "fast"}));
}

TEST(JSRuntimeAsync, AChildThatEndedIsReplacedAtTheNextRequest) {
    auto js = startedRuntime();
    // The child exits before it writes any reply.
    const auto ended = run(*js, "process.exit(3)");
    EXPECT_TRUE(ended.isError);
    EXPECT_EQ(ended.text, "The script process ended before it answered");
    // The next request starts a new child and succeeds.
    EXPECT_EQ(run(*js, "1+1").text, "2");
}

// The error start() raises, as text ("" when it started); waitFor alone would not pass it on.
QCoro::Task<QString> startError(JSRuntimeAsync& js) {
    try {
        co_await js.start();
    } catch (const std::exception& e) {
        co_return QString::fromUtf8(e.what());
    }
    co_return QString();
}

TEST(JSRuntimeAsync, StartFailuresThrowAndCommandsBeforeStartFail) {
    JsAsyncOptions missing;
    // A path that does not exist, so the child cannot start.
    missing.nodePath = QDir::temp().filePath("no-such-dir/node");
    auto broken = JSFactory::createAsync(missing);
    EXPECT_TRUE(QCoro::waitFor(startError(*broken)).startsWith("Could not start Node.js (" + missing.nodePath + "): "));
    // No process id (0) when the child never started.
    EXPECT_EQ(broken->processId(), 0);

    // Never started: evaluate gives an error result rather than throwing.
    auto idle = JSFactory::createAsync();
    const auto early = run(*idle, "1+1");
    EXPECT_TRUE(early.isError);
    EXPECT_EQ(early.text, "stdio is not connected");
}

}  // namespace
