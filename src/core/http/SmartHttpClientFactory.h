#pragma once

#include <QString>
#include <memory>

#include "core/http/SmartHttpClient.h"

namespace zt {

// Makes the SmartHttpClients of the application with the same clock, network-health reporter
// and transfer time-out, so every client reports to the network service.
class SmartHttpClientFactory {
public:
    explicit SmartHttpClientFactory(SmartHttpClient::Options options = {}) : options_(std::move(options)) {}

    // name labels the client in traces; inner is the client under it (default: the platform's).
    std::shared_ptr<SmartHttpClient> create(QString name, std::shared_ptr<HttpClient> inner = {}) const {
        return std::make_shared<SmartHttpClient>(std::move(name), std::move(inner), options_);
    }
    const SmartHttpClient::Options& options() const { return options_; }

private:
    SmartHttpClient::Options options_;
};

}  // namespace zt
