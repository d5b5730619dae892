/*
 * Exercises both sides of the line protocol to the node child process. encodeRequest splits a
 * request into three parts: a JSON header ending in the code marker, the code as an ASCII JSON
 * string in bounded pieces, and an end-marker line. ReplyAssembler gathers streamed output up to
 * the end-of-response marker, and decodeReply turns that text into a JsEvaluationResult checked
 * against the expected id. The last test feeds encoded requests to the bootstrap script under node
 * and compares its raw replies.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "QStringPrinter.h"
#include "core/js_engine/NodeProtocol.h"
#include "support/TestSupport.h"

using namespace zt;
using namespace zt::NodeProtocol;

namespace {

QByteArray joined(const QList<QByteArray>& pieces) {
    QByteArray all;
    for (const QByteArray& p : pieces) all += p;
    return all;
}

TEST(NodeProtocol, RequestFraming) {
    const auto pieces = encodeRequest("1700000000123", "eval", "1+1");
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(pieces[0], R"({"id":"1700000000123","command":"eval"}###CODE###)" "\n");
    EXPECT_EQ(pieces[1], R"("1+1")");
    EXPECT_EQ(pieces[2], "###END###\n");

    // Args join the header, and the '#' inside them is written as a JSON unicode escape, so no
    // marker text can form there.
    const auto withArgs = encodeRequest("7", "loadLibrary", "x", Json{{"key", "a#b"}, {"n", 2}});
    EXPECT_EQ(withArgs[0],
              R"({"id":"7","command":"loadLibrary","args":{"key":"a\u0023b","n":2}}###CODE###)" "\n");
}

TEST(NodeProtocol, CodeIsSentInBoundedAsciiPiecesWithoutMarkers) {
    // Markers, line breaks, quotes and characters outside ASCII inside the code.
    const QString code = QString("'###END###' + \"###CODE###\"\n// é 😀 ###END_RESPONSE###\n") +
                         QString(120000, QChar('x'));
    const auto pieces = encodeRequest("1", "eval", code);
    ASSERT_GE(pieces.size(), 5);
    // Only the middle pieces, which hold the code body, are held to requestPieceSize; the header
    // and end line are left out of the bound.
    for (qsizetype i = 1; i + 1 < pieces.size(); ++i) EXPECT_LE(pieces[i].size(), requestPieceSize);
    const QByteArray all = joined(pieces);
    // Each marker appears once, because the copies of the marker text inside the code are escaped
    // in the body.
    EXPECT_EQ(all.count("###CODE###"), 1);
    EXPECT_EQ(all.count("###END###"), 1);
    EXPECT_TRUE(all.endsWith("###END###\n"));
    for (char c : all) ASSERT_TRUE(uchar(c) < 0x80);
    // The body decodes back to the code.
    const QByteArray body = all.mid(all.indexOf("###CODE###\n") + 11).chopped(10);
    EXPECT_EQ(QString::fromStdString(Json::parse(body.toStdString()).get<std::string>()), code);
}

TEST(NodeProtocol, ReplyIsJoinedUntilTheEndMarkerWhereverThePiecesSplit) {
    const QString stream = QString(R"({"id":"1","result":")") + QString(1000, 'z') +
                           R"("}###END_RESPONSE###{"id":"2"})";
    const qsizetype markerAt = stream.indexOf(endResponseMarker);
    // The cuts fall inside the reply, at the marker start, inside the marker, one short of its 18
    // characters, just past it, and near the end. append reports true only once the whole marker
    // has arrived, here when cut >= markerAt + 18.
    for (qsizetype cut : {qsizetype(1), markerAt, markerAt + 1, markerAt + 9, markerAt + 17,
                          markerAt + 18, stream.size() - 1}) {
        ReplyAssembler reply;
        EXPECT_EQ(reply.append(stream.left(cut)), cut >= markerAt + 18) << cut;
        EXPECT_TRUE(reply.append(stream.mid(cut))) << cut;
        // Whatever follows the marker, here the start of a second reply, is left out of the
        // assembled reply.
        EXPECT_EQ(reply.reply(), stream.left(markerAt)) << cut;
    }
    // Character by character.
    ReplyAssembler slow;
    for (QChar c : stream) slow.append(QString(c));
    EXPECT_EQ(slow.reply(), stream.left(markerAt));
}

TEST(NodeProtocol, ReplyMapsToTheResult) {
    struct Case {
        const char* reply;
        const char* text;
        bool isError;
        Json value;
    };
    // A reply is an error unless it is a JSON object whose id is the expected text. A missing
    // result counts as success with empty text and a null value, and text that does not parse
    // gives a separate malformed-reply error.
    const Case cases[] = {
        {R"({"id":"5","result":2})", "2", false, 2},
        {R"({"id":"5","result":2.5})", "2.5", false, 2.5},
        {R"({"id":"5","result":"kraken"})", "kraken", false, "kraken"},
        {R"({"id":"5","result":{"a":[1,null]}})", R"({"a":[1,null]})", false, Json{{"a", {1, nullptr}}}},
        {R"({"id":"5","result":null})", "null", false, nullptr},
        {R"({"id":"5"})", "", false, nullptr},
        {R"({"id":"5","error":"Eval failed: x"})", "Eval failed: x", true, "Eval failed: x"},
        {R"({"id":"5","result":"a\u0023\u00e9"})", "a#é", false, "a#é"},
        {R"({"id":"6","result":2})", "Unexpected response format", true, "Unexpected response format"},
        {R"({"id":null,"error":"Unexpected error: Invalid input format"})", "Unexpected response format",
         true, "Unexpected response format"},
        {R"({"id":5,"result":2})", "Unexpected response format", true, "Unexpected response format"},
        {R"([1,2])", "Unexpected response format", true, "Unexpected response format"},
        {R"({"result":2})", "Unexpected response format", true, "Unexpected response format"},
        {R"({"id":"5","result":)", "The script process sent a malformed reply", true,
         "The script process sent a malformed reply"},
    };
    for (const Case& c : cases) {
        const JsEvaluationResult r = decodeReply(QString::fromUtf8(c.reply), "5");
        EXPECT_EQ(r.text, QString::fromUtf8(c.text)) << c.reply;
        EXPECT_EQ(r.isError, c.isError) << c.reply;
        EXPECT_EQ(r.value, c.value) << c.reply;
        EXPECT_EQ(r.line, 0) << c.reply;
        EXPECT_EQ(r.errorClass, QString()) << c.reply;
    }
    // errorClass is taken from the reply's own errorClass field, as in a library's refusal.
    const JsEvaluationResult refused =
        decodeReply(R"({"id":"5","error":"Eval failed: okx {}","errorClass":"InsufficientFunds"})", "5");
    EXPECT_TRUE(refused.isError);
    EXPECT_EQ(refused.text, "Eval failed: okx {}");
    EXPECT_EQ(refused.errorClass, "InsufficientFunds");
}

// The child's side of the protocol, fed raw input in one go.
TEST(NodeProtocol, ChildAnswersEachPayload) {
    QByteArray input = joined(encodeRequest("11", "eval", "1+1"));
    // The args carry the end marker text, and the reply shows it escaped, so it can end neither
    // the request nor the reply.
    input += joined(encodeRequest("12", "eval", "var gone = 1; args.text + '#'", Json{{"text", "###END###"}}));
    input += joined(encodeRequest("13", "eval", "typeof gone"));
    input += joined(encodeRequest("14", "run", "1"));
    // This payload lacks the code marker, so its reply carries a null id.
    input += "{\"id\":\"15\"}no code marker###END###\n";
    input += joined(encodeRequest("16", "eval", "console.log('to stderr'); undefined"));
    input += joined(encodeRequest("17", "eval", "throw new TypeError('bad')"));
    input += joined(encodeRequest("18", "eval", "({ big: 1n })"));
    input += joined(encodeRequest("19", "loadLibrary", "var fromLibrary = 'é'"));
    input += joined(encodeRequest("20", "eval", "fromLibrary + typeof self.fromLibrary"));

    // Each of the ten payloads gets exactly one reply followed by the end marker, so splitting
    // yields eleven parts, and the last is empty.
    const QString out = QString::fromUtf8(test::runNode({"-e", bootstrapScript()}, input));
    const QStringList replies = out.split(endResponseMarker);
    ASSERT_EQ(replies.size(), 11) << out.toStdString();
    EXPECT_EQ(replies[0], R"({"id":"11","result":2})");
    EXPECT_EQ(replies[1], R"({"id":"12","result":"\u0023\u0023\u0023END\u0023\u0023\u0023\u0023"})");
    // A variable declared by an eval does not survive to the next eval, while one from loadLibrary
    // does and is also visible on self.
    EXPECT_EQ(replies[2], R"({"id":"13","result":"undefined"})");
    EXPECT_EQ(replies[3], R"({"id":"14","error":"Unknown command"})");
    EXPECT_EQ(replies[4], R"({"id":null,"error":"Unexpected error: Invalid input format"})");
    // console.log output goes to stderr, and an undefined result leaves out the result field, so
    // the reply holds only the id.
    EXPECT_EQ(replies[5], R"({"id":"16"})");
    // A thrown error carries its class, which a library's own errors name.
    EXPECT_EQ(replies[6], R"({"id":"17","error":"Eval failed: bad","errorClass":"TypeError"})");
    EXPECT_EQ(replies[7],
              R"({"id":"18","error":"Eval failed: Do not know how to serialize a BigInt","errorClass":"TypeError"})");
    EXPECT_EQ(replies[8], R"({"id":"19"})");
    EXPECT_EQ(replies[9], R"({"id":"20","result":"\u00e9string"})");
    EXPECT_EQ(replies[10], "");
}

}  // namespace
