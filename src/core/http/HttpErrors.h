#pragma once

#include <QString>
#include <stdexcept>

namespace zt {

// A failure of an HTTP exchange that produced no response.
class HttpError : public std::runtime_error {
public:
    explicit HttpError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The peer could not be reached or dropped the connection (refused, host not found, reset).
class HttpSocketError : public HttpError {
public:
    using HttpError::HttpError;
};

// The request was cancelled by its owner or by the transport's shut-down ("The request was
// cancelled"). A socket error to those who do not tell them apart: never retried.
class HttpCancelledError : public HttpSocketError {
public:
    using HttpSocketError::HttpSocketError;
};

// The exchange did not finish in time.
class HttpTimeoutError : public HttpError {
public:
    using HttpError::HttpError;
};

// The peer accepted the request but nothing arrived for the whole transfer time-out (no
// answer, or a reply that stalled). Unlike a connection time-out it is counted and retried.
class HttpTransferTimeoutError : public HttpTimeoutError {
public:
    using HttpTimeoutError::HttpTimeoutError;
};

// The peer answered something that is not valid HTTP (a body cut short, a broken chunked
// encoding), or redirects failed.
class HttpProtocolError : public HttpError {
public:
    using HttpError::HttpError;
};

// The client was used in a state that does not allow the request (for example after shut-down).
class HttpStateError : public HttpError {
public:
    using HttpError::HttpError;
};

// A backend server function answered with a status outside 2xx; details is the function's
// error text. Raised by the backend client, also when it relays requests for others.
class FunctionException : public std::runtime_error {
public:
    FunctionException(int status, QString details)
        : std::runtime_error("Server function failed with status " + std::to_string(status)),
          status_(status), details_(std::move(details)) {}
    // A function that answered 2xx with something other than what it promises.
    FunctionException(int status, QString details, const std::string& message)
        : std::runtime_error(message), status_(status), details_(std::move(details)) {}
    int status() const { return status_; }
    const QString& details() const { return details_; }

private:
    int status_;
    QString details_;
};

}  // namespace zt
