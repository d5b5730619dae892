// The HTTP/1.1 reply parser of our transport, alone. An input is one byte of choices (bit 0:
// the reply answers a HEAD request; bits 1 to 3: the size of the pieces in which the bytes
// arrive, 1 to 8, or 64 for 0), then the bytes the peer sends before it closes. Whatever they
// are, the parser ends in exactly one of complete or failed with an error, its reply is within
// the limits, the piece size never changes the outcome, and a complete reply's body decodes
// or fails cleanly.
#include "FuzzSupport.h"

#include "core/http/HttpContentDecoder.h"
#include "core/http/HttpResponseParser.h"

namespace {

using namespace zt;

constexpr HttpResponseLimits limits{4096, 65536};

struct Outcome {
    bool complete = false;
    HttpResponseParser::Error error = HttpResponseParser::Error::none;
    int status = 0;
    HttpHeaders headers;
    QByteArray body;
    bool keepAlive = false;
    qsizetype taken = 0;
    bool operator==(const Outcome&) const = default;
};

Outcome parse(QByteArrayView bytes, bool head, qsizetype pieceSize) {
    HttpResponseParser parser(head, limits);
    Outcome out;
    for (qsizetype at = 0; at < bytes.size(); at += pieceSize) {
        const qsizetype size = std::min(pieceSize, bytes.size() - at);
        const qsizetype taken = parser.feed(bytes.sliced(at, size));
        ZT_FUZZ_CHECK(taken >= 0 && taken <= size, "feed took more than it was given");
        out.taken += taken;
        if (taken < size) break;
    }
    // Whether the close completes the reply or not, only bytes before its end count.
    if (out.taken == bytes.size()) parser.finish();
    out.complete = parser.isComplete();
    out.error = parser.error();
    out.status = parser.statusCode();
    out.headers = parser.headers();
    out.body = parser.body();
    out.keepAlive = parser.keepsConnection();
    ZT_FUZZ_CHECK(parser.isComplete() != parser.hasFailed(), "neither or both of complete and failed");
    ZT_FUZZ_CHECK(parser.hasFailed() == (out.error != HttpResponseParser::Error::none), "failure without error");
    ZT_FUZZ_CHECK(!parser.hasFailed() || !parser.errorText().isEmpty(), "error without text");
    if (out.complete) {
        ZT_FUZZ_CHECK(out.status >= 200 && out.status <= 599, "status out of range");
        ZT_FUZZ_CHECK(out.body.size() <= limits.maxBodyBytes, "body over the limit");
        ZT_FUZZ_CHECK(!head || out.body.isEmpty(), "a HEAD reply with a body");
    } else {
        ZT_FUZZ_CHECK(!out.keepAlive, "a failed reply keeps its connection");
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool head = data[0] & 1;
    const int choice = (data[0] >> 1) & 7;
    const qsizetype pieceSize = choice == 0 ? 64 : choice;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));

    const Outcome whole = parse(bytes, head, std::max<qsizetype>(bytes.size(), 1));
    Outcome pieces = parse(bytes, head, pieceSize);
    // Where in the bytes a failure is noticed may depend on the pieces; whether, and why, not.
    if (!whole.complete) pieces.taken = whole.taken;
    ZT_FUZZ_CHECK(whole == pieces, "the outcome depends on how the bytes arrive");

    if (whole.complete) {
        if (const auto coding = findHttpHeader(whole.headers, "content-encoding")) {
            QString error;
            const auto decoded = HttpContentDecoder::decode(*coding, whole.body, limits.maxBodyBytes, &error);
            ZT_FUZZ_CHECK(decoded ? decoded->size() <= limits.maxBodyBytes : !error.isEmpty(), "decoding");
        }
    }
    return 0;
}
