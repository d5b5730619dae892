#pragma once

#include <QDateTime>

namespace zt {

// One day cell of a displayed month.
struct DayModel {
    QDateTime date;           // the local start of the day (midnight, unless a gap skips it)
    bool selected = false;    // the start day or the end day
    bool selectable = true;   // every day can be picked
    bool today = false;       // the current local calendar day when the cell was made
    bool start = false;
    bool end = false;
    bool inRange = false;     // a complete range holds the day (its ends included)
};

}  // namespace zt
