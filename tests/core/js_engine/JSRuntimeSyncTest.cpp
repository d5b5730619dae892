#include <gtest/gtest.h>

#include <QString>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/js_engine/JSFactory.h"
#include "core/js_engine/JsNumberList.h"
#include "QStringPrinter.h"

using namespace zt;

namespace {

TEST(JSRuntimeSync, EvaluatesToTextAndHostValues) {
    auto js = JSFactory::createSync();
    struct Case {
        const char* code;
        const char* text;
        Json value;
    };
    const Case cases[] = {
        {"1+1", "2", 2},
        {"0.1+0.2", "0.30000000000000004", 0.30000000000000004},
        {"'a' + 'b'", "ab", "ab"},
        {"null", "null", nullptr},
        {"undefined", "null", nullptr},
        {"true", "true", true},
        {"({a: [1, 2.5, 'x'], b: {c: null}})", "[object Object]",
         Json{{"a", {1, 2.5, "x"}}, {"b", {{"c", nullptr}}}}},
        {"[1, 'é']", "1,é", Json{1, "é"}},
        {"(function f() {})", "function f() {}", nullptr},
        {"2n ** 70n", "1180591620717411303424", nullptr},  // BigInt has no JSON form
    };
    for (const Case& c : cases) {
        const JsEvaluationResultNative r = js->evaluate(QString::fromUtf8(c.code));
        EXPECT_FALSE(r.isError) << c.code;
        EXPECT_EQ(r.text, QString::fromUtf8(c.text)) << c.code;
        EXPECT_EQ(r.value, c.value) << c.code;
        EXPECT_EQ(r.line, 0) << c.code;
        EXPECT_EQ(r.message, QString()) << c.code;
    }
    // Integers stay integers, reals stay reals.
    EXPECT_TRUE(js->evaluate("3").value.is_number_integer());
    EXPECT_TRUE(js->evaluate("3.5").value.is_number_float());
}

TEST(JSRuntimeSync, SharedCodeDefinesGlobalsAndOtherCodeDoesNot) {
    auto js = JSFactory::createSync();
    EXPECT_FALSE(js->evaluate("var shared = 41; function inc(x) { return x + 1; }").isError);
    EXPECT_EQ(js->evaluate("inc(shared)").text, "42");

    const auto local = js->evaluate("var local = 1; let other = 2; return local + other;", false);
    EXPECT_FALSE(local.isError);
    EXPECT_EQ(local.text, "3");  // the body's return value is the result
    EXPECT_EQ(js->evaluate("typeof local + ' ' + typeof other").text, "undefined undefined");
    // Unshared code still sees the shared globals.
    EXPECT_FALSE(js->evaluate("globalThis.seen = inc(shared);", false).isError);
    EXPECT_EQ(js->evaluate("seen").text, "42");
}

TEST(JSRuntimeSync, ExceptionGivesMessageStackAndLine) {
    auto js = JSFactory::createSync();
    const QString code = "let a = 1;\nlet b = 2;\nthrow new Error('boom at ' + (a + b));\n";
    const auto r = js->evaluate(code, false);
    ASSERT_TRUE(r.isError);
    EXPECT_EQ(r.text, "Error: boom at 3");
    EXPECT_TRUE(r.message.startsWith("boom at 3\n    at ")) << r.message.toStdString();
    const QString stack = QString::fromStdString(r.value["stack"].get<std::string>());
    EXPECT_EQ(r.message, "boom at 3\n" + stack);
    EXPECT_EQ(r.value["message"], "boom at 3");
    EXPECT_EQ(r.value["name"], "Error");
    // The wrapper's own frame (the call on the code's last line) does not count.
    EXPECT_EQ(r.line, 3) << stack.toStdString();
    const auto nested = js->evaluate("function f() {\n  throw new Error('inner');\n}\n\nf();\nlet after = 1;", false);
    EXPECT_EQ(nested.line, 5) << nested.message.toStdString();

    // Shared code reports the line where it threw.
    const auto shared = js->evaluate("1;\n2;\nundefinedFunction();");
    ASSERT_TRUE(shared.isError);
    EXPECT_EQ(shared.text, "ReferenceError: 'undefinedFunction' is not defined");
    EXPECT_EQ(shared.line, 3);

    const auto syntax = js->evaluate("let x = ;");
    EXPECT_TRUE(syntax.isError);
    EXPECT_TRUE(syntax.text.startsWith("SyntaxError")) << syntax.text.toStdString();
    EXPECT_EQ(syntax.line, 1);

    // A thrown value that is not an Error still says what was thrown.
    const auto thrown = js->evaluate("throw 'plain text'");
    EXPECT_TRUE(thrown.isError);
    EXPECT_EQ(thrown.text, "plain text");
    EXPECT_EQ(thrown.message, "plain text");
    EXPECT_EQ(thrown.line, 0);

    // The engine is still usable.
    EXPECT_EQ(js->evaluate("1+1").text, "2");
}

TEST(JSRuntimeSync, ErrorLineComesFromTheLastAtOfTheStack) {
    struct Case {
        const char* stack;
        int line;
    };
    const Case cases[] = {
        {"    at f (<input>:3)\n    at <eval> (<input>:7)\n", 7},
        {"    at <input>:12\n", 12},
        {"no frames here", 0},
        {"    at <anonymous> (native)\n", 0},
        {"    at f (<input>:4:17)\n", 17},  // the last number wins, as written
        {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(errorLineFromStack(c.stack), c.line) << c.stack;
}

TEST(JSRuntimeSync, SendMessageReachesItsHandler) {
    auto js = JSFactory::createSync();
    Json received;
    int calls = 0;
    js->onMessage("drawLine", [&](const Json& payload) {
        received = payload;
        ++calls;
        return Json{{"ok", true}, {"count", calls}};
    });
    js->onMessage("drawLine", [&](const Json&) -> Json { throw std::logic_error("second handler"); });
    js->onMessage("fail", [](const Json&) -> Json { throw std::runtime_error("handler refused"); });

    const auto r = js->evaluate(
        "const reply = sendMessage('drawLine', JSON.stringify({x: [1, 2.5], label: 'a'}));\n"
        "reply.ok + ':' + reply.count");
    EXPECT_EQ(r.text, "true:1");
    EXPECT_EQ(calls, 1);  // the first handler stays
    EXPECT_EQ(received, (Json{{"x", {1, 2.5}}, {"label", "a"}}));

    EXPECT_EQ(js->evaluate("sendMessage('drawLine', '[]').count").text, "2");
    EXPECT_EQ(js->evaluate("sendMessage('nobody', '{}')").text, "null");

    const auto failed = js->evaluate(
        "let caught = '';\ntry { sendMessage('fail', '{}'); } catch (e) { caught = e.message; }\ncaught");
    EXPECT_EQ(failed.text, "handler refused");
    const auto uncaught = js->evaluate("\n\nsendMessage('fail', '{}')");
    EXPECT_TRUE(uncaught.isError);
    EXPECT_EQ(uncaught.text, "Error: handler refused");

    EXPECT_EQ(js->evaluate("sendMessage('drawLine', '{bad json')").text,
              "TypeError: sendMessage: the payload is not valid JSON");
    EXPECT_EQ(js->evaluate("sendMessage('drawLine')").text, "TypeError: sendMessage: the payload must be JSON text");
    EXPECT_EQ(calls, 2);
}

TEST(JSRuntimeSync, AValuePayloadCrossesAsTheJsonItStandsFor) {
    auto js = JSFactory::createSync();
    std::vector<Json> received;
    js->onMessage("m", [&](const Json& payload) {
        received.push_back(payload);
        return Json();
    });
    js->evaluate("sendMessage('m', {a: [1, 1.5, NaN, null, undefined, 'x', true], b: undefined, "
                 "f: function () {}, t: 1700000000000, nested: {k: -2}})");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], Json::parse(R"({"a":[1,1.5,null,null,null,"x",true],"t":1700000000000,"nested":{"k":-2}})"));
    EXPECT_TRUE(received[0]["t"].is_number_integer());
    EXPECT_TRUE(received[0]["a"][1].is_number_float());
    const auto cyclic = js->evaluate("var o = {}; o.o = o; sendMessage('m', o)");
    EXPECT_TRUE(cyclic.isError);
    EXPECT_EQ(received.size(), 1u);
}

TEST(JSRuntimeSync, ADeeplyNestedTextPayloadIsHandledAndFreedWithoutExhaustingTheStack) {
    auto js = JSFactory::createSync();
    int received = 0;
    js->onMessage("m", [&](const Json& payload) {
        received += payload.is_array();
        return Json();
    });
    const auto r = js->evaluate("sendMessage('m', '['.repeat(200000) + ']'.repeat(200000))");
    ASSERT_FALSE(r.isError) << r.message.toStdString();
    EXPECT_EQ(received, 1);
}

TEST(JSRuntimeSync, AFloat64ArrayPayloadCrossesAsTheListOfItsNumbers) {
    auto js = JSFactory::createSync();
    std::vector<Json> received;
    js->onMessage("m", [&](const Json& payload) {
        received.push_back(payload);
        return Json();
    });
    // A view into part of a buffer crosses as its own numbers; other typed arrays keep the
    // form JSON gives them.
    const auto r = js->evaluate("var b = new Float64Array([7, 1.5, NaN, -Infinity, 1700000000000, -0.25]);"
                                "sendMessage('m', {whole: b, part: new Float64Array(b.buffer, 8, 2),"
                                "                  none: new Float64Array(0), ints: new Int32Array([1, 2])})");
    ASSERT_FALSE(r.isError) << r.message.toStdString();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], Json::parse(R"({"whole":[7,1.5,null,null,1700000000000,-0.25],"part":[1.5,null],)"
                                       R"("none":[],"ints":{"0":1,"1":2}})"));
    EXPECT_TRUE(received[0]["whole"][4].is_number_integer());
    EXPECT_TRUE(received[0]["whole"][1].is_number_float());
}

// A channel that takes lists of numbers packed gets each list of numbers (or null) in one
// piece, NaN where JSON has null; any other list stays JSON, and other channels keep JSON lists.
TEST(JSRuntimeSync, APackedChannelTakesListsOfNumbersInOnePiece) {
    auto js = JSFactory::createSync();
    std::vector<Json> packed, plain;
    js->onMessage("p", [&](const Json& payload) {
        packed.push_back(payload);
        return Json();
    }, JSRuntimeSync::JsNumberLists::packed);
    js->onMessage("j", [&](const Json& payload) {
        plain.push_back(payload);
        return Json();
    });
    const char* payload = "({list: [1, 1.5, NaN, null, undefined, -Infinity, 1700000000000], holes: [2, , 3],"
                          " typed: new Float64Array([7, Infinity, -0.25]), mixed: [1, 'x'], none: [],"
                          " nested: {deep: [[4, 5]]}, n: 3})";
    const auto r = js->evaluate(QStringLiteral("var v = %1; sendMessage('p', v); sendMessage('j', v)").arg(payload));
    ASSERT_FALSE(r.isError) << r.message.toStdString();
    ASSERT_EQ(packed.size(), 1u);
    const Json& p = packed[0];
    auto values = [](const Json& list) {
        EXPECT_TRUE(isJsNumberList(list)) << list.dump();
        std::vector<double> v = jsNumberListValues(list);
        for (double& d : v)
            if (std::isnan(d)) d = -1;  // NaN never equals itself
        return v;
    };
    EXPECT_EQ(values(p["list"]), (std::vector<double>{1, 1.5, -1, -1, -1, -1, 1700000000000}));
    EXPECT_EQ(values(p["holes"]), (std::vector<double>{2, -1, 3}));
    EXPECT_EQ(values(p["typed"]), (std::vector<double>{7, -1, -0.25}));
    EXPECT_EQ(values(p["none"]), std::vector<double>{});
    EXPECT_EQ(p["mixed"], Json::parse(R"([1,"x"])"));
    EXPECT_TRUE(p["nested"]["deep"].is_array());
    EXPECT_EQ(values(p["nested"]["deep"][0]), (std::vector<double>{4, 5}));
    EXPECT_EQ(p["n"], 3);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0]["list"], Json::parse("[1,1.5,null,null,null,null,1700000000000]"));
    EXPECT_EQ(plain[0]["typed"], Json::parse("[7,null,-0.25]"));

    // Packed lists are read within the limits too.
    JsSyncLimits small;
    small.memoryLimit = 16u * 1024u * 1024u;
    small.timeLimit = std::chrono::hours(1);
    auto bounded = JSFactory::createSync(small);
    int handled = 0;
    bounded->onMessage("p", [&](const Json&) -> Json {
        ++handled;
        return nullptr;
    }, JSRuntimeSync::JsNumberLists::packed);
    const auto sparse = bounded->evaluate("var a = []; a.length = 5e7; sendMessage('p', a); 'sent'");
    EXPECT_TRUE(sparse.limitExceeded);
    EXPECT_EQ(handled, 0);
}

// A channel that borrows lists gets a Float64Array's numbers where they lie, as the script holds
// them, while its handler runs; other lists are packed, in the buffers the host hands out.
TEST(JSRuntimeSync, ABorrowingChannelReadsAFloat64ArrayWhereItLies) {
    auto js = JSFactory::createSync();
    std::vector<double> typed, plain;
    std::vector<std::size_t> asked;
    js->setNumberListBuffers([&](std::size_t bytes) {
        asked.push_back(bytes);
        std::vector<std::uint8_t> buffer;
        buffer.reserve(4096);
        return buffer;
    });
    js->onMessage("b", [&](const Json& payload) -> Json {
        const JsNumberListView lent = jsNumberListView(payload["typed"]);
        for (size_t i = 0; i < lent.size; ++i) typed.push_back(lent[i]);
        plain = jsNumberListValues(payload["plain"]);
        EXPECT_TRUE(isJsNumberList(payload["typed"]));
        EXPECT_GE(payload["plain"].get_binary().capacity(), 4096u) << "packed in the host's buffer";
        return nullptr;
    }, JSRuntimeSync::JsNumberLists::borrowed);
    const auto r = js->evaluate(
        "var t = new Float64Array([7, Infinity, -0.25, NaN]);"
        "sendMessage('b', {typed: t, plain: [1, null, 2.5]}); t[0] = 8; sendMessage('b', {typed: t, plain: []})");
    ASSERT_FALSE(r.isError) << r.message.toStdString();
    ASSERT_EQ(typed.size(), 8u);
    EXPECT_EQ(typed[0], 7);
    EXPECT_EQ(typed[1], std::numeric_limits<double>::infinity()) << "as the script holds it";
    EXPECT_EQ(typed[2], -0.25);
    EXPECT_TRUE(std::isnan(typed[3]));
    EXPECT_EQ(typed[4], 8) << "read where it lies, each time";
    EXPECT_TRUE(plain.empty());
    EXPECT_EQ(asked, (std::vector<std::size_t>{3 * sizeof(double), 0}));
    // Read as a list of numbers, a borrowed list gives NaN for what is not finite, as a packed one.
    const std::vector<double> held = {1, -std::numeric_limits<double>::infinity()};
    const std::vector<double> read = jsNumberListValues(lendJsNumbers(held));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0], 1);
    EXPECT_TRUE(std::isnan(read[1]));
}

TEST(JSRuntimeSync, NativeSeriesFunctionsStopAtTheDeadline) {
    // Infinite values make each weighted sum start afresh: a long run, which the clock stops.
    qint64 now = 0;
    JsSyncLimits limits;
    limits.timeLimit = std::chrono::milliseconds(500);
    limits.clockMs = [&] { return now += 10; };
    auto js = JSFactory::createSync(limits);
    js->installSeriesFunctions();
    const auto r = js->evaluate("__seriesNative.wma(new Float64Array(200000).fill(Infinity), 5000)");
    EXPECT_TRUE(r.isError);
    EXPECT_TRUE(r.limitExceeded);
    EXPECT_EQ(r.text, "InternalError: interrupted");
    EXPECT_EQ(js->evaluate("__seriesNative.sma(new Float64Array([1, 2, 3]), 2).join()").text, "NaN,1.5,2.5");
}

TEST(JSRuntimeSync, GlobalsTakeValuesAndNumberArraysWithoutCode) {
    auto js = JSFactory::createSync();
    js->setGlobal("settings", Json{{"name", "');sendMessage('x"}, {"n", 2}});
    const std::vector<double> values = {1.5, -2, 3e10};
    js->setGlobalFloat64Array("series", values);
    EXPECT_EQ(js->evaluate("settings.name + settings.n").text, "');sendMessage('x2");
    EXPECT_EQ(js->evaluate("series instanceof Float64Array && series.join()").text, "1.5,-2,30000000000");
    // A script's own Float64Array does not make what the host hands over.
    js->evaluate("var F = Float64Array; Float64Array = function () { return [7]; };");
    js->setGlobalFloat64Array("series", values);
    EXPECT_EQ(js->evaluate("series instanceof F && series.join()").text, "1.5,-2,30000000000");
}

// A global holds what the engine's JSON.parse makes of the value's text: members in order, whole
// and large numbers, negative zero, non-finite numbers as null, texts of any kind.
TEST(JSRuntimeSync, AGlobalHoldsWhatTheValuesTextParsesTo) {
    auto js = JSFactory::createSync();
    const Json values[] = {
        Json{{"leftTime", std::int64_t(1'700'000'000'000)}, {"msPerPixel", 1234.5678901234567}, {"low", -0.0},
             {"height", 400}, {"width", std::uint64_t(18'446'744'073'709'551'615u)}, {"bad", NAN},
             {"inf", -INFINITY}, {"z", 1}, {"a", 2}, {"10", 3}, {"__proto__", {{"x", 1}}}},
        Json{1, -2147483649LL, 2147483648u, 0.1, "é\"'\n\u2028", nullptr, true, Json::array(), Json::object(),
             Json{{"deep", {{"er", {1, {2, {3}}}}}}}},
        Json("text"),
        Json(-0.0),
        Json(NAN),
        Json(nullptr),
        Json(false),
    };
    for (const Json& value : values) {
        js->setGlobal("given", value);
        js->setGlobal("text", value.dump());
        const auto same = js->evaluate(
            "var parsed = JSON.parse(text);\n"
            "function sameValue(a, b) {\n"
            "  if (typeof a !== typeof b) return false;\n"
            "  if (a === null || typeof a !== 'object') return Object.is(a, b);\n"
            "  if (Array.isArray(a) !== Array.isArray(b)) return false;\n"
            "  if (Object.getPrototypeOf(a) !== Object.getPrototypeOf(b)) return false;\n"
            "  var ka = Object.getOwnPropertyNames(a), kb = Object.getOwnPropertyNames(b);\n"
            "  if (ka.join('|') !== kb.join('|')) return false;\n"
            "  return ka.every(function (k) {\n"
            "    var da = Object.getOwnPropertyDescriptor(a, k), db = Object.getOwnPropertyDescriptor(b, k);\n"
            "    return da.writable === db.writable && da.enumerable === db.enumerable &&\n"
            "           da.configurable === db.configurable && sameValue(da.value, db.value);\n"
            "  });\n"
            "}\n"
            "sameValue(given, parsed)");
        EXPECT_EQ(same.text, "true") << value.dump();
    }
    // The own "__proto__" member is a member, not the prototype.
    js->setGlobal("given", values[0]);
    EXPECT_EQ(js->evaluate("Object.getPrototypeOf(given) === Object.prototype && given.__proto__.x").text, "1");
    EXPECT_EQ(js->evaluate("Object.is(given.low, -0) && given.bad === null && given.leftTime").text, "1700000000000");
}

// The steps of one run share its time limit: alone each would fit, together the later one is
// stopped, and so is every one after it until the batch ends.
TEST(JSRuntimeSync, EvaluationsInABatchShareOneTimeLimit) {
    qint64 now = 0;
    JsSyncLimits limits;
    limits.timeLimit = std::chrono::milliseconds(1000);
    limits.clockMs = [&now] { return now; };
    auto js = JSFactory::createSync(limits);
    js->onMessage("spend", [&now](const Json& ms) {
        now += ms.get<qint64>();
        return nullptr;
    });
    const QString step = "sendMessage('spend', 600); for (var i = 0; i < 200000; i++) {} 'done'";
    EXPECT_EQ(js->evaluate(step).text, "done");
    EXPECT_EQ(js->evaluate(step).text, "done");
    {
        const JSRuntimeSync::Batch batch(*js);
        EXPECT_EQ(js->evaluate(step).text, "done");
        const JsEvaluationResult second = js->execute(step);
        EXPECT_TRUE(second.limitExceeded);
        EXPECT_TRUE(second.isError);
        EXPECT_TRUE(second.message.startsWith("The script ran longer than 1000 ms")) << second.message.toStdString();
        EXPECT_TRUE(js->execute("1").limitExceeded);
    }
    const JsEvaluationResult after = js->evaluate(step);
    EXPECT_FALSE(after.isError);
    EXPECT_EQ(after.text, "done");
    // Run for what it does, an evaluation that succeeds reports nothing.
    const JsEvaluationResult done = js->execute("var effect = 42; effect");
    EXPECT_FALSE(done.isError);
    EXPECT_TRUE(done.text.isEmpty());
    EXPECT_EQ(js->evaluate("effect").text, "42");
    EXPECT_EQ(js->execute("throw new Error('bad')").message.section('\n', 0, 0), "bad");
}

TEST(JSRuntimeSync, LoadLibraryRunsOnce) {
    auto js = JSFactory::createSync();
    const auto first = js->loadLibrary("var loads = (typeof loads === 'number' ? loads : 0) + 1; loads");
    EXPECT_EQ(first.text, "1");
    const auto second = js->loadLibrary("var loads = 100; loads");
    EXPECT_EQ(second.text, "");
    EXPECT_FALSE(second.isError);
    EXPECT_TRUE(second.value.is_null());
    EXPECT_EQ(js->evaluate("loads").text, "1");

    // A library that failed is not evaluated again either.
    auto broken = JSFactory::createSync();
    EXPECT_TRUE(broken->loadLibrary("throw new Error('bad library')").isError);
    EXPECT_FALSE(broken->loadLibrary("var fine = 1").isError);
    EXPECT_EQ(broken->evaluate("typeof fine").text, "undefined");

    const JsEvaluationResult done = js->complete();
    EXPECT_EQ(done.text, "");
    EXPECT_FALSE(done.isError);
}

TEST(JSRuntimeSync, EndlessLoopIsStoppedAtItsDeadlineAndTheEngineStaysUsable) {
    // The fake clock moves 10 ms at every look, so the run takes no real time.
    qint64 now = 0;
    int looks = 0;
    JsSyncLimits limits;
    limits.timeLimit = std::chrono::milliseconds(500);
    limits.clockMs = [&] {
        ++looks;
        return now += 10;
    };
    auto js = JSFactory::createSync(limits);

    for (const char* code : {"while (true) {}", "for (;;) { try { while(true){} } catch (e) {} }"}) {
        looks = 0;
        const auto r = js->evaluate(code);
        EXPECT_TRUE(r.isError) << code;
        EXPECT_EQ(r.text, "InternalError: interrupted") << code;
        EXPECT_TRUE(r.message.startsWith("The script ran longer than 500 ms and was stopped\n"))
            << r.message.toStdString();
        EXPECT_TRUE(r.limitExceeded) << code;
        EXPECT_GE(looks, 50) << code;  // it ran until the clock passed the deadline
        EXPECT_LT(looks, 60) << code;
        EXPECT_EQ(js->evaluate("1+1").text, "2");
    }
}

TEST(JSRuntimeSync, EndlessLoopIsStoppedWithTheRealClock) {
    JsSyncLimits limits;
    limits.timeLimit = std::chrono::milliseconds(50);
    auto js = JSFactory::createSync(limits);
    EXPECT_EQ(js->evaluate("while(true){}").text, "InternalError: interrupted");
    EXPECT_EQ(js->evaluate("let n = 0; for (let i = 0; i < 1000; i++) n += i; n").text, "499500");
}

// A pattern that backtracks without end, whatever matches it (test, exec, match, replace,
// split), is stopped at the deadline as an endless loop is, and the engine stays usable; a script
// that catches the stop cannot go on. Matches that end, however many steps they take, are not.
TEST(JSRuntimeSync, ARegularExpressionThatBacktracksWithoutEndIsStoppedAtItsDeadline) {
    qint64 now = 0;
    int looks = 0;
    JsSyncLimits limits;
    limits.timeLimit = std::chrono::milliseconds(500);
    limits.clockMs = [&] {
        ++looks;
        return now += 10;
    };
    auto js = JSFactory::createSync(limits);
    const char* endless[] = {
        R"(/^(a+)+$/.test('a'.repeat(34) + 'b'))",
        R"(/(a|aa)+$/.exec('a'.repeat(60) + 'b'))",
        R"('x'.repeat(40).match(/(x+x+)+y/g))",
        R"(('a'.repeat(34) + 'b').replace(/^(a+)+$/, m => m))",
        R"(('a'.repeat(60) + 'b').replace(/(a|aa)+$/g, ''))",  // a global deletion
        R"(('x'.repeat(40) + '!').split(/(x+x+)+y/))",
        R"(/^(a+)+\1b$/.test('a'.repeat(34)))",
        R"(/^(é+)+$/u.test('é'.repeat(34) + 'b'))",  // a string of 16-bit characters
        R"(for (;;) { try { /^(a+)+$/.test('a'.repeat(34) + 'b'); } catch (e) {} })",
    };
    for (const char* code : endless) {
        looks = 0;
        const auto r = js->evaluate(code);
        EXPECT_TRUE(r.isError) << code;
        EXPECT_TRUE(r.limitExceeded) << code;
        EXPECT_EQ(r.text, "InternalError: interrupted") << code;
        EXPECT_TRUE(r.message.startsWith("The script ran longer than 500 ms and was stopped\n"))
            << code << "\n" << r.message.toStdString();
        EXPECT_GE(looks, 50) << code;  // it ran until the clock passed the deadline
        EXPECT_LT(looks, 60) << code;
        EXPECT_EQ(js->evaluate("/^(a+)+$/.test('aaa')").text, "true") << code;
    }

    auto unbounded = JSFactory::createSync();  // the real clock, 3 s
    EXPECT_EQ(unbounded->evaluate("/^(a+)+$/.test('a'.repeat(34))").text, "true");
    EXPECT_EQ(unbounded->evaluate("'ab'.repeat(100000).replace(/b/g, 'c').length").text, "200000");
    EXPECT_EQ(unbounded->evaluate("/^(?:a|b)*c$/.test('ab'.repeat(100000) + 'c')").text, "true");
}

// The cancel flag another thread sets reaches a match in progress as it reaches any script.
TEST(JSRuntimeSync, TheCancelFlagStopsAMatchInProgress) {
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    int looks = 0;
    JsSyncLimits limits;
    limits.timeLimit = std::chrono::hours(1);
    limits.clockMs = [&] {
        if (++looks == 20) cancel->store(true);  // well into the match
        return qint64(0);
    };
    auto js = JSFactory::createSync(limits);
    js->setCancelFlag(cancel);
    const auto r = js->evaluate("/^(a+)+$/.test('a'.repeat(40) + 'b')");
    EXPECT_TRUE(r.limitExceeded);
    EXPECT_EQ(r.text, "InternalError: interrupted");
    EXPECT_LT(looks, 25);
}

TEST(JSRuntimeSync, MemoryAndStackLimitsEndTheScriptNotTheEngine) {
    JsSyncLimits limits;
    limits.memoryLimit = 16u * 1024u * 1024u;
    auto js = JSFactory::createSync(limits);

    // The script's own memory is let go of once it ends (a global it kept would hold the engine full).
    const auto memory = js->evaluate("(() => { const a = []; while (true) a.push(new Array(10000).fill(1.5)); })()");
    EXPECT_TRUE(memory.isError);
    // What the trader reads; the thrown value itself is null when the block refused left no room
    // for an error object.
    EXPECT_TRUE(memory.message.startsWith("The script used more than 16 MB and was stopped"))
        << memory.message.toStdString();
    EXPECT_TRUE(memory.limitExceeded);
    EXPECT_EQ(js->evaluate("[1, 2, 3].map(x => x * 2).join()").text, "2,4,6");

    const auto stack = js->evaluate("function deep(n) { return deep(n + 1) + 1; } deep(0)");
    EXPECT_TRUE(stack.isError);
    EXPECT_TRUE(stack.text.contains("stack overflow")) << stack.text.toStdString();
    EXPECT_FALSE(stack.limitExceeded);
    EXPECT_FALSE(js->evaluate("throw new Error('own')").limitExceeded);
    EXPECT_EQ(js->evaluate("1+1").text, "2");
}

// Memory running out at any one allocation ends the script with an error: while a deep
// recursion's error is annotated with its stack, or while a script is compiled. Each limit of
// the sweep lets the engine fail at another allocation.
TEST(JSRuntimeSync, MemoryRunningOutAtAnyPointEndsTheScriptCleanly) {
    constexpr std::size_t kBase = 1024u * 1024u;
    for (std::size_t limit = kBase; limit < kBase + 16u * 1024u; limit += 16) {
        JsSyncLimits limits;
        limits.memoryLimit = limit;
        auto js = JSFactory::createSync(limits);
        const auto fill = js->evaluate("const a = []; while (true) a.push(new Array(1000).fill(1.5));");
        ASSERT_TRUE(fill.limitExceeded) << limit << " " << fill.text.toStdString();
        const auto deep = js->evaluate("function deep(n) { return deep(n + 1) + 1; } deep(0)");
        ASSERT_TRUE(deep.isError) << limit;
        ASSERT_TRUE(deep.text.contains("stack overflow") || deep.limitExceeded) << limit << " " << deep.text.toStdString();
        ASSERT_FALSE(deep.message.isEmpty()) << limit;
        ASSERT_TRUE(js->evaluate("throw new TypeError('own')").isError) << limit;
    }
}

// What the host does for a script counts against its limits: a payload is read only as far as
// the limits go, whatever length the script claims.
TEST(JSRuntimeSync, APayloadIsReadWithinTheTimeAndMemoryLimits) {
    int handled = 0;
    auto handler = [&](const Json&) -> Json {
        ++handled;
        return nullptr;
    };
    // A sparse list that claims fifty million elements: 800 MB as JSON.
    const char* sparse = "var a = []; a.length = 5e7; sendMessage('ch', a); 'sent'";

    JsSyncLimits small;
    small.memoryLimit = 16u * 1024u * 1024u;
    small.timeLimit = std::chrono::hours(1);
    auto js = JSFactory::createSync(small);
    js->onMessage("ch", handler);
    const auto memory = js->evaluate(sparse);
    EXPECT_TRUE(memory.isError);
    EXPECT_TRUE(memory.limitExceeded);
    EXPECT_TRUE(memory.message.startsWith("The script used more than 16 MB and was stopped")) << memory.message.toStdString();
    // Caught or not, the stop holds.
    const auto caught = js->evaluate("try { var b = []; b.length = 5e7; sendMessage('ch', b); } catch (e) {} 'done'");
    EXPECT_TRUE(caught.limitExceeded);
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(js->evaluate("sendMessage('ch', [1, 2]); 1 + 1").text, "2");
    EXPECT_EQ(handled, 1);

    // The clock moves 1 ms at every look: the reading stops at the deadline, long before the end.
    qint64 now = 0;
    int looks = 0;
    JsSyncLimits slow;
    slow.memoryLimit = 1024u * 1024u * 1024u;
    slow.timeLimit = std::chrono::milliseconds(500);
    slow.clockMs = [&] {
        ++looks;
        return ++now;
    };
    auto timed = JSFactory::createSync(slow);
    timed->onMessage("ch", handler);
    const auto time = timed->evaluate(sparse);
    EXPECT_TRUE(time.limitExceeded);
    EXPECT_TRUE(time.message.startsWith("The script ran longer than 500 ms and was stopped")) << time.message.toStdString();
    EXPECT_LT(looks, 1000);
    EXPECT_EQ(handled, 1);
}

TEST(JSRuntimeSync, WhatAHandlerKeepsCountsAgainstTheMemoryLimit) {
    JsSyncLimits limits;
    limits.memoryLimit = 16u * 1024u * 1024u;
    auto js = JSFactory::createSync(limits);
    JSRuntimeSync* runtime = js.get();
    int kept = 0;
    js->onMessage("keep", [&](const Json&) -> Json {
        if (runtime->holdMemory(1024u * 1024u)) ++kept;
        return nullptr;
    });
    EXPECT_TRUE(runtime->holdMemory(1u << 30)) << "outside an evaluation nothing is counted";
    const auto r = js->evaluate("for (;;) { try { sendMessage('keep', {}); } catch (e) {} }");
    EXPECT_TRUE(r.limitExceeded);
    EXPECT_TRUE(r.message.startsWith("The script used more than 16 MB and was stopped")) << r.message.toStdString();
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 16);
    // The next evaluation starts from nothing kept.
    kept = 0;
    EXPECT_EQ(js->evaluate("sendMessage('keep', {}); 'ok'").text, "ok");
    EXPECT_EQ(kept, 1);
}

TEST(JSRuntimeSync, CodeThatIsNotSharedMayEndWithALineComment) {
    auto js = JSFactory::createSync();
    int calls = 0;
    js->onMessage("ch", [&](const Json&) -> Json {
        ++calls;
        return nullptr;
    });
    const auto r = js->evaluate("sendMessage('ch', {});\n// the end, without a line break", false);
    EXPECT_FALSE(r.isError) << r.message.toStdString();
    EXPECT_EQ(calls, 1);
    // Lines keep their numbers.
    EXPECT_EQ(js->evaluate("var a = 1;\nnull.x; // here", false).line, 2);
}

TEST(JSRuntimeSync, ScriptsGetNoFileProcessOrModuleAccess) {
    auto js = JSFactory::createSync();
    EXPECT_EQ(js->evaluate("[typeof require, typeof process, typeof std, typeof os, "
                           "typeof scriptArgs, typeof fetch].join()")
                  .text,
              "undefined,undefined,undefined,undefined,undefined,undefined");
    EXPECT_TRUE(js->evaluate("import * as os from 'os';").isError);
    const auto dynamic = js->evaluate(
        "var outcome = 'pending'; import('os').then(() => outcome = 'loaded', e => outcome = 'refused: ' + e.message);");
    EXPECT_FALSE(dynamic.isError);
    EXPECT_TRUE(js->evaluate("outcome").text.startsWith("refused")) << js->evaluate("outcome").text.toStdString();
    // Atomics.wait would block the user-interface thread.
    EXPECT_TRUE(js->evaluate("Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0)").isError);
}

TEST(JSRuntimeSync, PromisesSettleWithinTheEvaluation) {
    auto js = JSFactory::createSync();
    js->evaluate("var settled = 0; Promise.resolve(5).then(v => settled = v);");
    EXPECT_EQ(js->evaluate("settled").text, "5");
}

TEST(JSRuntimeSync, InstancesAreIsolatedAndNativeValuesOutliveTheirRuntime) {
    auto a = JSFactory::createSync();
    auto b = JSFactory::createSync();
    a->evaluate("var only = 'a'");
    EXPECT_EQ(b->evaluate("typeof only").text, "undefined");

    auto kept = a->evaluate("({k: [1, 2]})").nativeValue;
    a.reset();  // the engine lives on while its value is held
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->toJson(), (Json{{"k", {1, 2}}}));
}

}  // namespace
