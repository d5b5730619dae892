/*
 * Answers the path Qt gives as the writable per-user AppDataLocation.
 */
#include "core/system/AppPaths.h"

#include <QStandardPaths>

namespace zt::AppPaths {

QString applicationSupportFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

}  // namespace zt::AppPaths
