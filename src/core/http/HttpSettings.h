#pragma once

#include <chrono>

class QSettings;

namespace zt {

// Settings of the HTTP clients the connectors build.
struct HttpSettings {
    // Whole seconds without any data after which a transfer fails (30 by default).
    static constexpr const char* transferTimeoutKey = "http_transfer_timeout_seconds";
    static constexpr std::chrono::seconds defaultTransferTimeout{30};

    std::chrono::milliseconds transferTimeout = defaultTransferTimeout;

    // Reads the settings; a value that is not a positive whole number of seconds (at most a
    // day) keeps the default.
    static HttpSettings load(const QSettings& settings);
};

}  // namespace zt
