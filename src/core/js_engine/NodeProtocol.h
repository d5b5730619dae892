#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "core/js_engine/JsEvaluationResult.h"
#include "core/json/Json.h"

namespace zt::NodeProtocol {

// Text protocol with the Node.js child process. A request is the header JSON
// {"id", "command"[, "args"]}, "###CODE###", a line break, the code as a JSON string,
// "###END###" and a line break. A reply is {"id", "result"} or {"id", "error"} followed by
// "###END_RESPONSE###". Every JSON text on the wire is ASCII with '#' written as \u0023, so
// no marker can appear inside the data it frames.
inline const QString codeMarker = QStringLiteral("###CODE###");
inline const QString endMarker = QStringLiteral("###END###");
inline const QString endResponseMarker = QStringLiteral("###END_RESPONSE###");

// Longest piece of code written at once.
inline constexpr qsizetype requestPieceSize = 51200;

// The JSON text of a value in its wire form (ASCII, no '#').
std::string wireJson(const Json& value);

// The pieces to write for one request, in order; each at most requestPieceSize long except
// the header piece. args is left out of the header when it is null.
QList<QByteArray> encodeRequest(const QString& id, const QString& command, const QString& code,
                                const Json& args = nullptr);

// Joins reply pieces until the end marker; a marker split across pieces is still found.
class ReplyAssembler {
public:
    // Appends a piece; true once the reply is complete.
    bool append(const QString& piece);
    bool isComplete() const { return end_ >= 0; }
    // The reply text before the first end marker (what follows it is dropped).
    QString reply() const { return buffer_.left(end_); }

private:
    QString buffer_;
    qsizetype end_ = -1;
};

// Maps a reply text to the result of the request with this id.
JsEvaluationResult decodeReply(const QString& replyText, const QString& id);

// The text form of a decoded JSON value: a text as itself, a real in its shortest form,
// anything else as compact JSON.
QString textOf(const Json& value);

// The program the child runs ("node -e <script>").
QString bootstrapScript();

}  // namespace zt::NodeProtocol
