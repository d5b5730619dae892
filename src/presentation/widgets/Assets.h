#pragma once

#include <QByteArray>
#include <QString>

namespace zt {

// The pictures the views ship with, by asset path ("images/avatar.svg"). An asset path that is
// not built in is read from the Qt resources (":/" + path), then from the file system.
class Assets {
public:
    Assets() = delete;
    static QByteArray load(const QString& path);
};

}  // namespace zt
