/*
 * Stamps each text with the clock's time in ISO 8601 with milliseconds, and drops the oldest line
 * once there are more than maxLines.
 */
#include "core/http/HttpClientTracer.h"

namespace zt {

HttpClientTracer::HttpClientTracer(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {}

void HttpClientTracer::trace(const QString& text) {
    const QString time = clock_->now().toString(Qt::ISODateWithMs);
    lines_.append(QStringLiteral("[") + time + QStringLiteral("] ") + text);
    if (lines_.size() > maxLines) lines_.removeFirst();
}

}  // namespace zt
