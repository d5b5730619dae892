#pragma once

#include "models/candles/InstrumentTimeframe.h"

#include <QString>

namespace zt {

class InstrumentHelper {
public:
    // The label of a time (ms since the epoch) on a chart axis, in local time: "09:05" when a
    // bar is shorter than a day, else the abbreviated month and day in the language ("en":
    // "Jan 5", "fr": "5 janv.", "es": "5 ene"; any other code gives English).
    static QString formatDateTime(qint64 timeMs, InstrumentTimeframe timeframe,
                                  const QString& languageCode = QStringLiteral("en"));
};

}  // namespace zt
