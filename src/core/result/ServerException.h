#pragma once

#include <QString>
#include <exception>
#include <optional>
#include <string>

namespace zt {

// The error raised towards the user when a broker, exchange or backend operation fails.
class ServerException : public std::exception {
public:
    ServerException() = default;
    explicit ServerException(QString message)
        : message_(std::move(message)), text_(message_->toStdString()) {}

    const std::optional<QString>& message() const { return message_; }
    QString toString() const { return message_ ? *message_ : QStringLiteral("ServerException"); }
    const char* what() const noexcept override { return message_ ? text_.c_str() : "ServerException"; }

private:
    std::optional<QString> message_;
    std::string text_;
};

}  // namespace zt
