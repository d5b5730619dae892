#pragma once

#include <QString>

namespace zt::AppPaths {

// The per-user application-support folder (created on demand by its users).
QString applicationSupportFolder();

}  // namespace zt::AppPaths
