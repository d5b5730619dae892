#include "services/brokers/ccxt/wrapper/CCXTErrors.h"

#include <QRegularExpression>
#include <QStringList>

#include "core/json/Json.h"
#include "core/log/LogService.h"

namespace zt {

namespace {

const QString evalFailed = QStringLiteral("Eval failed: ");

QString textAt(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return {};
    return QString::fromStdString(found->get<std::string>()).trimmed();
}

// Kraken writes "EOrder:Insufficient funds": a severity letter, a category, then the words.
QString withoutKrakenCategory(const QString& error) {
    static const QRegularExpression category(QStringLiteral("^[EW][A-Za-z]+:"));
    QString words = error;
    words.remove(category);
    return words.trimmed();
}

QString krakenErrors(const Json& errors) {
    QStringList words;
    for (const Json& error : errors)
        if (error.is_string()) words << withoutKrakenCategory(QString::fromStdString(error.get<std::string>()));
    words.removeAll(QString());
    return words.join(QStringLiteral("; "));
}

// OKX answers a refused order with one entry per order, each with its own message.
QString okxOrderMessage(const Json& reply) {
    const auto data = reply.find("data");
    if (data == reply.end() || !data->is_array()) return {};
    for (const Json& entry : *data)
        if (entry.is_object())
            if (QString words = textAt(entry, "sMsg"); !words.isEmpty()) return words;
    return {};
}

QString exchangeWords(const Json& reply) {
    if (reply.is_array()) {  // Bitfinex: ["error", 10001, "Invalid order: ..."]
        for (auto it = reply.rbegin(); it != reply.rend(); ++it)
            if (it->is_string() && it->get<std::string>() != "error")
                return QString::fromStdString(it->get<std::string>()).trimmed();
        return {};
    }
    if (!reply.is_object()) return {};
    if (QString words = okxOrderMessage(reply); !words.isEmpty()) return words;
    for (const char* key : {"retMsg", "ret_msg", "msg", "err_msg", "message", "error_message"})
        if (QString words = textAt(reply, key); !words.isEmpty()) return words;
    const auto error = reply.find("error");
    if (error != reply.end() && error->is_array()) return krakenErrors(*error);
    return textAt(reply, "error");
}

// The exchange's reply inside the library's text, from its first "{" or "[" to the end.
QString wordsOfReply(const QString& text) {
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (c != QLatin1Char('{') && c != QLatin1Char('[')) continue;
        const Json reply = Json::parse(text.mid(at).toStdString(), nullptr, false);
        if (!reply.is_discarded()) return exchangeWords(reply);
    }
    return {};
}

}  // namespace

QString CCXTErrors::plainMessage(const QString& errorText) {
    QString text = errorText.trimmed();
    if (text.startsWith(evalFailed)) text = text.mid(evalFailed.size()).trimmed();
    if (QString words = wordsOfReply(text); !words.isEmpty()) return words;
    // Bitfinex answers refusals in a list the library turns into text: "bitfinex Invalid order:
    // not enough exchange balance ...", with "(#10001)" after it or "ERROR: " before it.
    static const QRegularExpression bitfinex(
        QStringLiteral("^bitfinex (?:[A-Z][A-Z_]*: )?(.+?)(?: \\(#[^)]*\\))?$"));
    if (const QRegularExpressionMatch match = bitfinex.match(text); match.hasMatch()) return match.captured(1).trimmed();
    return text;
}

ServerException CCXTErrors::refusal(const JsEvaluationResult& result, const QString& prefix, const QString& what) {
    const QString kind = result.errorClass.isEmpty() ? QStringLiteral("Error") : result.errorClass;
    LogService::error(kind + QStringLiteral(": ") + result.text, what);
    return ServerException(prefix + plainMessage(result.text));
}

}  // namespace zt
