#pragma once

#include <QString>

namespace zt {

class SettingsStore;

// The analytics client id: the platform word, "-" and a random UUID kept per installation. It
// names no machine, user or hardware.
class DeviceIdProvider {
public:
    static constexpr const char* installationIdKey = "ga4_installationId";  // settings text (UUID v4)

    explicit DeviceIdProvider(SettingsStore& settings) : settings_(settings) {}
    virtual ~DeviceIdProvider() = default;

    virtual QString getDeviceId();
    // "windows", "macos" or "linux".
    static QString platformWord();

private:
    SettingsStore& settings_;
};

}  // namespace zt
