// The Node.js child's reply framing. An input is one byte giving the size of the pieces in
// which the child's standard output arrives, then the bytes of that output. The pieces are
// decoded as the runtime decodes them (UTF-8, state kept across pieces) and joined until the
// end marker; the reply then maps to a result. Whatever the child writes, nothing throws, the
// piece size never changes the reply, and a request carrying the reply as code frames cleanly.
#include "FuzzSupport.h"

#include <QStringDecoder>

#include "core/js_engine/NodeProtocol.h"

namespace {

using namespace zt;

const QString requestId = QStringLiteral("1700000000000");

struct Assembled {
    QString reply;
    bool complete = false;
    bool malformed = false;
};

// As the runtime reads the child: each piece decoded on arrival (a malformed one flags the
// output), pieces joined until the end marker.
Assembled assemble(QByteArrayView output, qsizetype pieceSize) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    NodeProtocol::ReplyAssembler assembler;
    Assembled out;
    for (qsizetype at = 0; at < output.size() && !assembler.isComplete(); at += pieceSize) {
        const QString text = decoder(output.sliced(at, std::min(pieceSize, output.size() - at)));
        if (decoder.hasError()) {
            out.malformed = true;
            decoder.resetState();
        }
        if (!text.isEmpty()) assembler.append(text);
    }
    out.complete = assembler.isComplete();
    if (out.complete) out.reply = assembler.reply();
    return out;
}

void checkRequestFraming(const QString& code) {
    const QList<QByteArray> pieces = NodeProtocol::encodeRequest(requestId, QStringLiteral("eval"), code);
    QByteArray joined;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0 && i + 1 < pieces.size()) ZT_FUZZ_CHECK(pieces[i].size() <= NodeProtocol::requestPieceSize, "piece");
        joined += pieces[i];
    }
    const QByteArray codeMarker = NodeProtocol::codeMarker.toLatin1();
    const QByteArray endMarker = NodeProtocol::endMarker.toLatin1();
    ZT_FUZZ_CHECK(joined.count(codeMarker) == 1 && joined.count(endMarker) == 1, "markers");
    ZT_FUZZ_CHECK(joined.endsWith(endMarker + '\n'), "end marker");
    const qsizetype split = joined.indexOf(codeMarker);
    const Json header = Json::parse(joined.left(split).toStdString(), nullptr, false);
    ZT_FUZZ_CHECK(header.is_object() && header["id"] == requestId.toStdString(), "header");
    const QByteArray body = joined.mid(split + codeMarker.size() + 1).chopped(endMarker.size() + 1);
    const Json sent = Json::parse(body.toStdString(), nullptr, false);
    ZT_FUZZ_CHECK(sent.is_string() && QString::fromStdString(sent.get<std::string>()) == code, "code");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const qsizetype pieceSize = 1 + data[0] % 64;
    const QByteArrayView output(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));

    const Assembled whole = assemble(output, output.size() + 1);
    const Assembled pieces = assemble(output, pieceSize);
    // Valid UTF-8 reads the same whatever the size of its pieces.
    if (!whole.malformed)
        ZT_FUZZ_CHECK(!pieces.malformed && whole.complete == pieces.complete && whole.reply == pieces.reply,
                      "the reply depends on the pieces");
    if (!pieces.complete) return 0;

    const JsEvaluationResult result = NodeProtocol::decodeReply(pieces.reply, requestId);
    if (!result.isError) (void)NodeProtocol::textOf(result.value);
    checkRequestFraming(pieces.reply);
    return 0;
}
