#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace zt::test {

// The process's local time zone for the scope ("America/New_York"); local date-times made
// inside it follow that zone.
class ScopedLocalZone {
public:
    explicit ScopedLocalZone(const char* zone) : had_(qEnvironmentVariableIsSet("TZ")), saved_(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedLocalZone() {
        if (had_) qputenv("TZ", saved_);
        else qunsetenv("TZ");
        tzset();
    }
    ScopedLocalZone(const ScopedLocalZone&) = delete;
    ScopedLocalZone& operator=(const ScopedLocalZone&) = delete;

private:
    bool had_;
    QByteArray saved_;
};

}  // namespace zt::test
