#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <utility>

#include "core/json/Json.h"
#include "services/backend/BackendSettings.h"
#include "services/backend/BackendTransport.h"

namespace zt {

using QueryItems = QList<std::pair<QString, QString>>;

// What every part of the backend client shares: the settings, the transport and the clock.
struct BackendConnection {
    BackendSettings settings;
    std::shared_ptr<BackendTransport> transport;
    std::function<qint64()> nowSeconds;

    BackendConnection(BackendSettings settings, std::shared_ptr<BackendTransport> transport,
                      std::function<qint64()> nowSeconds = {});

    // The backend address followed by servicePath ("/auth/v1/token"); encodedTail is appended
    // as it is (already percent-encoded); query values are percent-encoded.
    QUrl endpoint(const QString& servicePath, const QueryItems& query = {},
                  const QByteArray& encodedTail = {}) const;

    // "apikey" and "Authorization: Bearer <token>", the token being the anonymous key when
    // no session token is given.
    BackendHeaders authHeaders(const QString& accessToken = {}) const;
};

// A JSON document from a reply body; null for an empty or unreadable body.
Json parseJsonBody(const QByteArray& body);
// Text of the first of keys that holds a non-empty text.
QString firstText(const Json& json, std::initializer_list<const char*> keys);

}  // namespace zt
