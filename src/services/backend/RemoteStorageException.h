#pragma once

#include <QString>

#include "core/result/ServerException.h"

namespace zt {

// A refusal of the backend's storage, raised towards the user with the storage's message. It
// keeps what the storage answered, so callers can tell a missing file from a failure.
class RemoteStorageException : public ServerException {
public:
    RemoteStorageException(QString message, int status, int httpStatus, QString errorCode)
        : ServerException(std::move(message)), status_(status), httpStatus_(httpStatus),
          errorCode_(std::move(errorCode)) {}

    // The storage's status (404 for a missing file, whatever HTTP status carried it).
    int status() const { return status_; }
    int httpStatus() const { return httpStatus_; }
    // The storage's error code ("not_found", "Duplicate", ...), or empty.
    const QString& errorCode() const { return errorCode_; }
    // The file does not exist: the user has no copy of it.
    bool isNotFound() const {
        return status_ == 404 || errorCode_ == QLatin1String("not_found") || errorCode_ == QLatin1String("NoSuchKey");
    }

private:
    int status_;
    int httpStatus_;
    QString errorCode_;
};

}  // namespace zt
