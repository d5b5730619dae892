#pragma once

#include <QString>

namespace zt::NodeLocator {

// The Node.js executable: "assets/node/node" below the application directory, then "node" in
// the application directory, then the absolute entries of the system path in order. Relative
// path entries are skipped, so the working directory is never searched. Empty when none is
// found. (On Windows the name is "node.exe".)
QString resolve(const QString& applicationDir, const QString& pathVariable);

// resolve() for this process: its application directory and its PATH.
QString resolve();

}  // namespace zt::NodeLocator
