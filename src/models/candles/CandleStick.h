#pragma once

#include <QDateTime>
#include <optional>

namespace zt {

// One bar of prices. A filler bar stands for a period without data: prices 0, no volume.
struct CandleStick {
    qint64 time = 0;  // open time, ms since the epoch (UTC)
    bool isFiller = false;
    double open = 0;
    double close = 0;
    double high = 0;
    double low = 0;
    std::optional<double> volume;

    // The open time as a local date-time.
    QDateTime date() const { return QDateTime::fromMSecsSinceEpoch(time); }

    static CandleStick filler(qint64 time) { return CandleStick{time, true, 0, 0, 0, 0, std::nullopt}; }

    // The newest bar a updated by the live bar b: a's time and open, b's close, the wider
    // range (not-a-number in either operand gives not-a-number), and b's volume when it has one.
    static CandleStick merge(const CandleStick& a, const CandleStick& b);

    bool operator==(const CandleStick&) const = default;
};

}  // namespace zt
