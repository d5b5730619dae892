#pragma once

#include "core/system/Clock.h"

#include <QStringList>
#include <memory>

namespace zt {

// An in-memory trace of a client's retries and breaker changes, for debugging.
// Each line is "[<local time, ISO 8601>] <text>"; only the newest lines are kept.
class HttpClientTracer {
public:
    static constexpr int maxLines = 500;

    explicit HttpClientTracer(std::shared_ptr<Clock> clock = Clock::system());

    void trace(const QString& text);
    const QStringList& lines() const { return lines_; }

private:
    std::shared_ptr<Clock> clock_;
    QStringList lines_;
};

}  // namespace zt
