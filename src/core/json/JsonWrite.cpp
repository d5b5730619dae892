#include "core/json/JsonWrite.h"

#include <QRegularExpression>
#include <QString>
#include <nlohmann/json.hpp>

namespace zt::JsonWrite {

namespace {
// Raw numbers travel through the document as text behind this marker, which dump turns back.
constexpr char rawMarker = '\x01';
}  // namespace

Json rawNumber(const BigFloat& value) {
    return std::string(1, rawMarker) + value.toString();
}

std::string dump(const Json& value) {
    static const QRegularExpression marked(QStringLiteral("\"\\\\u0001([^\"]*)\""));
    return QString::fromStdString(value.dump()).replace(marked, QStringLiteral("\\1")).toStdString();
}

}  // namespace zt::JsonWrite
