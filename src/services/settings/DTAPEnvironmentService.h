#pragma once

#include <QUrl>
#include <optional>

#include "services/backend/BackendSettings.h"

namespace zt {

class SettingsStore;

// The environment the application runs against (development, test, acceptance, production):
// the backend that sign-in and storage reach and the vendor's site. It keeps no values of its
// own: each answer is read from the settings store.
class DTAPEnvironmentService {
public:
    DTAPEnvironmentService() = delete;

    static BackendSettings backend(const SettingsStore& settings);
    // The vendor site's address; none when the setting is unset or not an http(s) address.
    static std::optional<QUrl> vendorSite(const SettingsStore& settings);
    static bool allowLoopbackHttp(const SettingsStore& settings);
};

}  // namespace zt
