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

// The text of a caught error: a ServerException's message, another exception's what(), or
// "Unknown error".
inline QString errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ServerException& e) {
        return e.toString();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

}  // namespace zt
