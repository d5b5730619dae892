#pragma once

#include <QtGlobal>
#include <algorithm>
#include <optional>

namespace zt {

// The time spent in one section of the workspace: summed from each entry to the next entry of
// another section, or to the exit.
struct PageExperience {
    qint64 durationMs = 0;
    std::optional<qint64> enteredAtMs;  // set while the section is showing

    void enter(qint64 nowMs) {
        if (!enteredAtMs) enteredAtMs = nowMs;
    }
    void leave(qint64 nowMs) {
        if (enteredAtMs) durationMs += std::max<qint64>(0, nowMs - *enteredAtMs);
        enteredAtMs.reset();
    }
    qint64 durationAt(qint64 nowMs) const {
        return durationMs + (enteredAtMs ? std::max<qint64>(0, nowMs - *enteredAtMs) : 0);
    }
};

}  // namespace zt
