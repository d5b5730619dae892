#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace zt {

// A failure reported by the backend or on the way to it. Messages never carry tokens,
// passwords or request bodies.
class BackendException : public std::runtime_error {
public:
    BackendException(QString message, int status)
        : std::runtime_error(message.toStdString()), message_(std::move(message)), status_(status) {}
    const QString& message() const { return message_; }
    // The HTTP status of the backend's answer; 0 when none arrived.
    int status() const { return status_; }

private:
    QString message_;
    int status_;
};

// The backend could not be reached, or did not answer in time.
class BackendNetworkException : public BackendException {
public:
    explicit BackendNetworkException(QString message) : BackendException(std::move(message), 0) {}
};

// The authentication service refused a request (wrong password, expired code, ...).
class AuthException : public BackendException {
public:
    AuthException(QString message, int status, QString code = {})
        : BackendException(std::move(message), status), code_(std::move(code)) {}
    // The backend's error code ("invalid_credentials", ...), or empty.
    const QString& code() const { return code_; }

private:
    QString code_;
};

// The storage service refused a request (missing object, no permission, ...).
class StorageException : public BackendException {
public:
    // status is the HTTP status; storageStatus the storage's own ("statusCode" of its answer,
    // which may differ: a missing object comes as 404 inside a 400), 0 taking the HTTP status.
    StorageException(QString message, int status, QString code = {}, int storageStatus = 0)
        : BackendException(std::move(message), status), code_(std::move(code)),
          storageStatus_(storageStatus > 0 ? storageStatus : status) {}
    // The storage's error code ("not_found", "Duplicate", ...), or empty.
    const QString& code() const { return code_; }
    int storageStatus() const { return storageStatus_; }

private:
    QString code_;
    int storageStatus_;
};

// A server function answered with a status outside 2xx; body is its answer as it came.
class FunctionsHttpException : public BackendException {
public:
    FunctionsHttpException(int status, QByteArray body)
        : BackendException(QString::fromUtf8(body), status), body_(std::move(body)) {}
    const QByteArray& body() const { return body_; }

private:
    QByteArray body_;
};

// The database refused a row request.
class RowsException : public BackendException {
public:
    RowsException(QString message, int status, QString code = {})
        : BackendException(std::move(message), status), code_(std::move(code)) {}
    const QString& code() const { return code_; }

private:
    QString code_;
};

}  // namespace zt
