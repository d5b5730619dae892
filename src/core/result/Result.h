/*
 * Holds either a value or a failure message in a variant. The constructors from SuccessResult and
 * FailureResult are implicit, so code can return either one directly, as map does.
 */
#pragma once

#include <QString>
#include <functional>
#include <type_traits>
#include <utility>
#include <variant>

namespace zt {

template <typename T>
struct SuccessResult {
    T value;
    bool operator==(const SuccessResult&) const = default;
};

struct FailureResult {
    QString message;
    bool operator==(const FailureResult&) const = default;
};

// The outcome of an operation that can fail with a message for the user.
template <typename T>
class Result {
public:
    Result(SuccessResult<T> success) : v_(std::move(success)) {}
    Result(FailureResult failure) : v_(std::move(failure)) {}

    static Result success(T value) { return Result(SuccessResult<T>{std::move(value)}); }
    static Result failure(QString message) { return Result(FailureResult{std::move(message)}); }

    bool isSuccess() const { return std::holds_alternative<SuccessResult<T>>(v_); }
    // std::get throws std::bad_variant_access when the other alternative is held, so check
    // isSuccess first.
    const T& value() const { return std::get<SuccessResult<T>>(v_).value; }
    const QString& message() const { return std::get<FailureResult>(v_).message; }

    template <typename OnSuccess, typename OnFailure>
    auto fold(OnSuccess onSuccess, OnFailure onFailure) const {
        // Both callbacks' results need a common type for the conditional.
        return isSuccess() ? onSuccess(value()) : onFailure(message());
    }

    template <typename F>
    auto map(F f) const -> Result<std::invoke_result_t<F, const T&>> {
        using U = std::invoke_result_t<F, const T&>;
        if (isSuccess()) return SuccessResult<U>{f(value())};
        // A failure passes its message on without calling f.
        return FailureResult{message()};
    }

    bool operator==(const Result& other) const { return v_ == other.v_; }

private:
    std::variant<SuccessResult<T>, FailureResult> v_;
};

}  // namespace zt

template <>
struct std::hash<zt::FailureResult> {
    // Hashes only the message, as equality compares only the message.
    std::size_t operator()(const zt::FailureResult& f) const { return qHash(f.message); }
};
