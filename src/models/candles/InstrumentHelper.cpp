#include "models/candles/InstrumentHelper.h"

#include <QDateTime>
#include <QLocale>

namespace zt {

QString InstrumentHelper::formatDateTime(qint64 timeMs, InstrumentTimeframe timeframe) {
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(timeMs);
    if (InstrumentTimeframeExtension::toDuration(timeframe) < std::chrono::hours(24))
        return local.toString(QStringLiteral("HH:mm"));
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(local.date(), QStringLiteral("MMM d"));
}

}  // namespace zt
