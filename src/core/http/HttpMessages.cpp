/*
 * Finds headers by case-insensitive name and sorts request methods into read-only and changing
 * ones.
 */
#include "core/http/HttpMessages.h"

namespace zt {

std::optional<QByteArray> findHttpHeader(const HttpHeaders& headers, const QByteArray& name) {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return std::nullopt;
}

bool HttpRequest::isReadOnly() const {
    // A lower-case "post" therefore counts as read-only.
    return method != "POST" && method != "PATCH" && method != "DELETE" && method != "PUT";
}

}  // namespace zt
