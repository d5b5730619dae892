#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

#include "services/backend/AuthClient.h"
#include "services/backend/BackendConnection.h"

namespace zt {

// One condition on a column: column=<op>.<value>, as the database's REST interface reads it.
struct RowFilter {
    QString column;
    QString value;
    QString op = QStringLiteral("eq");
};
using RowFilters = QList<RowFilter>;

// The database-row part of the backend client, with the signed-in user's rights.
class RowsClient {
public:
    RowsClient(std::shared_ptr<BackendConnection> connection, AuthClient& auth);

    // The rows of table matching every filter, as a JSON array.
    QCoro::Task<Json> select(QString table, RowFilters filters = {}, QString columns = QStringLiteral("*"));
    // Inserts rows (an object or an array); with onConflict a row with the same key is
    // updated instead. Answers the stored rows.
    QCoro::Task<Json> insert(QString table, Json rows, QString onConflict = {});
    // Sets values on the rows matching the filters; answers the changed rows.
    QCoro::Task<Json> update(QString table, Json values, RowFilters filters);
    QCoro::Task<void> remove(QString table, RowFilters filters);

private:
    QCoro::Task<Json> send(QByteArray method, QString table, QueryItems query, QByteArray prefer, Json body);

    std::shared_ptr<BackendConnection> connection_;
    AuthClient& auth_;
};

}  // namespace zt
