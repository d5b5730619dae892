/*
 * Builds REST requests against the database's /rest/v1/<table> path. select, insert, update and
 * remove each set the method, query and Prefer header, then pass them to send. send adds the
 * access-token headers, sends through the shared transport and turns a failing reply into a
 * RowsException.
 */
#include "services/backend/RowsClient.h"

#include "services/backend/BackendErrors.h"

namespace zt {

namespace {

// Each filter becomes one query pair column=op.value; a default filter on column id with value 7
// gives id=eq.7.
QueryItems filterQuery(const RowFilters& filters) {
    QueryItems query;
    for (const RowFilter& filter : filters) query.push_back({filter.column, filter.op + QLatin1Char('.') + filter.value});
    return query;
}

}  // namespace

RowsClient::RowsClient(std::shared_ptr<BackendConnection> connection, AuthClient& auth)
    : connection_(std::move(connection)), auth_(auth) {}

QCoro::Task<Json> RowsClient::send(QByteArray method, QString table, QueryItems query, QByteArray prefer, Json body) {
    // Held here: the client may be gone when the token arrives.
    const std::shared_ptr<BackendConnection> connection = connection_;
    BackendRequest request;
    request.method = method;
    request.url = connection->endpoint(QStringLiteral("/rest/v1/") + table, query);
    std::optional<QString> token = co_await auth_.validAccessToken();
    // When no valid token comes back, authHeaders is given an empty string.
    request.headers = connection->authHeaders(token.value_or(QString()));
    if (!prefer.isEmpty()) request.headers.push_back({"Prefer", prefer});
    if (!body.is_null()) {
        request.headers.push_back({"Content-Type", "application/json"});
        request.body = QByteArray::fromStdString(body.dump());
    }
    BackendReply reply = co_await connection->transport->send(std::move(request));
    const Json json = parseJsonBody(reply.body);
    if (!reply.isSuccess()) {
        // The error text is the first text found in the body's message or error field. Without
        // one, the status stands in, so status 400 gives "The database refused the request (status
        // 400)".
        QString message = firstText(json, {"message", "error"});
        if (message.isEmpty()) message = QStringLiteral("The database refused the request (status %1)").arg(reply.status);
        throw RowsException(message, reply.status, firstText(json, {"code"}));
    }
    // An empty success body becomes an empty JSON array, so callers never get null.
    co_return json.is_null() ? Json::array() : json;
}

QCoro::Task<Json> RowsClient::select(QString table, RowFilters filters, QString columns) {
    QueryItems query{{QStringLiteral("select"), columns}};
    query.append(filterQuery(filters));
    const QByteArray method = "GET";
    const QByteArray prefer;
    const Json body = nullptr;
    co_return co_await send(method, table, query, prefer, body);
}

QCoro::Task<Json> RowsClient::insert(QString table, Json rows, QString onConflict) {
    QueryItems query;
    QByteArray prefer = "return=representation";
    // Without onConflict, a duplicate key is the server's error. With it, the key goes in
    // on_conflict and Prefer asks the server to merge the row into the stored one.
    if (!onConflict.isEmpty()) {
        query.push_back({QStringLiteral("on_conflict"), onConflict});
        prefer = "resolution=merge-duplicates,return=representation";
    }
    const QByteArray method = "POST";
    co_return co_await send(method, table, query, prefer, rows);
}

QCoro::Task<Json> RowsClient::update(QString table, Json values, RowFilters filters) {
    const QByteArray method = "PATCH";
    const QByteArray prefer = "return=representation";
    const QueryItems query = filterQuery(filters);
    co_return co_await send(method, table, query, prefer, values);
}

QCoro::Task<void> RowsClient::remove(QString table, RowFilters filters) {
    const QByteArray method = "DELETE";
    const QByteArray prefer;
    const QueryItems query = filterQuery(filters);
    const Json body = nullptr;
    co_await send(method, table, query, prefer, body);
}

}  // namespace zt
