/*
 * Frames requests to the Node.js child and reads its replies. encodeRequest turns one command into
 * write-sized pieces ending in the end marker, ReplyAssembler gathers reply pieces until the
 * end-response marker, and decodeReply checks the id and maps the JSON to a result.
 * bootstrapScript is the child's side of the same framing, so its marker texts and escaping must
 * stay in step with the constants and wireJson here.
 */
#include "core/js_engine/NodeProtocol.h"

#include "core/math/NumberText.h"

namespace zt::NodeProtocol {

std::string wireJson(const Json& value) {
    const std::string ascii = value.dump(-1, ' ', true);
    std::string out;
    out.reserve(ascii.size());
    for (char c : ascii) {
        if (c == '#')
            out += "\\u0023";  // only ever inside a JSON string
        else
            out += c;
    }
    return out;
}

// Because the body is ASCII, cutting it every requestPieceSize bytes never splits a character; a
// 120000-byte body goes out as 51200, 51200 and 17600 bytes. The child splits its payload at the
// code marker, so the line break after that marker leads the code part, and the one after the end
// marker leads the next header; JSON.parse skips both as whitespace.
QList<QByteArray> encodeRequest(const QString& id, const QString& command, const QString& code,
                                const Json& args) {
    Json header = {{"id", id.toStdString()}, {"command", command.toStdString()}};
    if (!args.is_null()) header["args"] = args;
    QList<QByteArray> pieces;
    pieces << QByteArray::fromStdString(wireJson(header)) + codeMarker.toLatin1() + '\n';
    const std::string body = wireJson(Json(code.toStdString()));
    for (size_t at = 0; at < body.size(); at += size_t(requestPieceSize))
        pieces << QByteArray::fromStdString(body.substr(at, size_t(requestPieceSize)));
    pieces << endMarker.toLatin1() + '\n';
    return pieces;
}

bool ReplyAssembler::append(const QString& piece) {
    // Pieces arriving after completion are dropped, so reply() keeps returning the same text.
    if (isComplete()) return true;
    // Search only where a marker could start: it may begin in the previous piece.
    const qsizetype from = std::max<qsizetype>(0, buffer_.size() - endResponseMarker.size() + 1);
    buffer_ += piece;
    end_ = buffer_.indexOf(endResponseMarker, from);
    return isComplete();
}

QString textOf(const Json& value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_number_float()) return QString::fromStdString(NumberText::shortest(value.get<double>()));
    // Integers, booleans, null, arrays and objects come out as compact JSON, and invalid UTF-8
    // inside strings is replaced rather than throwing.
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

JsEvaluationResult decodeReply(const QString& replyText, const QString& id) {
    const std::string utf8 = replyText.toStdString();
    // Parsing with exceptions off marks bad text as discarded instead of throwing.
    const Json reply = Json::parse(utf8, nullptr, false);
    if (reply.is_discarded()) return JsEvaluationResult::failure(QStringLiteral("The script process sent a malformed reply"));
    const auto idIt = reply.is_object() ? reply.find("id") : reply.end();
    // The id must equal the request's id as a JSON string. A reply with a null id, which the child
    // sends for input it could not read, also fails here.
    if (!reply.is_object() || idIt == reply.end() || *idIt != Json(id.toStdString()))
        return JsEvaluationResult::failure(QStringLiteral("Unexpected response format"));
    JsEvaluationResult result;
    // An error key wins over a result key; a reply with neither leaves the result
    // default-constructed.
    if (const auto error = reply.find("error"); error != reply.end()) {
        result.text = textOf(*error);
        result.value = *error;
        result.isError = true;
        if (const auto kind = reply.find("errorClass"); kind != reply.end() && kind->is_string())
            result.errorClass = QString::fromStdString(kind->get<std::string>());
    } else if (const auto value = reply.find("result"); value != reply.end()) {
        result.text = textOf(*value);
        result.value = *value;
    }
    return result;
}

// The child splits standard input at the end marker and the header at the code marker. It runs
// loadLibrary through indirect eval, so its declarations become globals, and waits for any
// thenable result. Each reply goes out in slices of 65536 characters followed by the end-response
// marker, while console output goes to standard error.
QString bootstrapScript() {
    // Direct eval inside runEval sees the global scope, the code and `args` only.
    return QStringLiteral(R"JS(
function runEval(code, args) { return eval(code); }
(function () {
  globalThis.self = globalThis;
  const CODE = '###CODE###', END = '###END###', END_RESPONSE = '###END_RESPONSE###';
  const SLICE = 64 * 1024;
  const write = process.stdout.write.bind(process.stdout);
  const report = console.error.bind(console);
  // Standard output carries the protocol only; script output goes to standard error.
  console.log = console.info = console.debug = report;
  const messageOf = (e) => (e !== null && typeof e === 'object' && 'message' in e) ? String(e.message) : String(e);
  // The class of a thrown error ("TypeError", a library's own error classes), when it has one.
  const classOf = (e) => (e !== null && typeof e === 'object' && typeof e.name === 'string') ? e.name : undefined;
  process.on('uncaughtException', (e) => report('Uncaught exception: ' + messageOf(e)));
  process.on('unhandledRejection', (e) => report('Unhandled rejection: ' + messageOf(e)));
  // ASCII JSON with '#' escaped, so replies can be cut into slices and never hold a marker.
  const wire = (value) => JSON.stringify(value).replace(/[#\u007f-\uffff]/g,
      (c) => '\\u' + c.charCodeAt(0).toString(16).padStart(4, '0'));
  const send = (text) => {
    for (let i = 0; i < text.length; i += SLICE) write(text.slice(i, i + SLICE));
    write(END_RESPONSE);
  };
  const sendError = (id, error, errorClass) => send(wire({ id, error, errorClass }));
  const sendResult = (id, result) => {
    let text;
    try { text = wire({ id, result }); } catch (e) { sendError(id, 'Eval failed: ' + messageOf(e), classOf(e)); return; }
    send(text);
  };
  const evaluate = (id, command, code, args) => {
    let result;
    try {
      result = command === 'loadLibrary' ? (0, eval)(code) : runEval(code, args);
    } catch (e) { sendError(id, 'Eval failed: ' + messageOf(e), classOf(e)); return; }
    if (result !== null && (typeof result === 'object' || typeof result === 'function') && typeof result.then === 'function') {
      Promise.resolve(result).then((value) => sendResult(id, value),
                                   (e) => sendError(id, 'Eval failed: ' + messageOf(e), classOf(e)));
    } else {
      sendResult(id, result);
    }
  };
  const handle = (payload) => {
    try {
      const parts = payload.split(CODE);
      if (parts.length !== 2) throw new Error('Invalid input format');
      const header = JSON.parse(parts[0]);
      const code = JSON.parse(parts[1]);
      if (typeof code !== 'string') throw new Error('Invalid input format');
      if (header.command === 'eval' || header.command === 'loadLibrary') evaluate(header.id, header.command, code, header.args);
      else sendError(header.id, 'Unknown command');
    } catch (e) { sendError(null, 'Unexpected error: ' + messageOf(e)); }
  };
  let buffer = '';
  process.stdin.setEncoding('utf8');
  process.stdin.on('data', (chunk) => {
    const from = Math.max(0, buffer.length - END.length + 1);
    buffer += chunk;
    let at = buffer.indexOf(END, from);
    while (at >= 0) {
      const payload = buffer.slice(0, at);
      buffer = buffer.slice(at + END.length);
      handle(payload);
      at = buffer.indexOf(END);
    }
  });
  process.stdin.on('end', () => process.exit(0));
})();
)JS");
}

}  // namespace zt::NodeProtocol
