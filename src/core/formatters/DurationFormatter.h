#pragma once

#include <QString>

namespace zt {

// Durations in words, as the journal's hold times and the measure tool show them.
class DurationFormatter {
public:
    // The largest non-zero unit among weeks, days, hours, minutes and seconds, truncated:
    // "1 week", "3 days", "1 minute"; "0 seconds" below a second; "-" before a negative one.
    static QString durationText(qint64 milliseconds);
};

}  // namespace zt
