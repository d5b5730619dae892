#pragma once

#include <QString>
#include <memory>

#include "core/async/Cancellation.h"
#include "core/http/SmartHttpClient.h"

namespace zt {

// Makes the SmartHttpClients of the application with the same clock, network-health reporter,
// transfer time-out and stop, so every client reports to the network service and ends with the
// application.
class SmartHttpClientFactory {
public:
    explicit SmartHttpClientFactory(SmartHttpClient::Options options = {}) : options_(std::move(options)) {
        if (!options_.stop) options_.stop = std::make_shared<Cancellation>();
    }

    // name labels the client in traces; inner is the client under it (default: the platform's).
    std::shared_ptr<SmartHttpClient> create(QString name, std::shared_ptr<HttpClient> inner = {}) const {
        return std::make_shared<SmartHttpClient>(std::move(name), std::move(inner), options_);
    }
    // A client of an optional background source (a reference file, a price list, campaigns):
    // timed and retried alike, but its failures tell nothing of the connection the user waits
    // on, so they are not reported; its user logs them.
    std::shared_ptr<SmartHttpClient> createBackground(QString name) const {
        SmartHttpClient::Options options = options_;
        options.reporter = {};
        return std::make_shared<SmartHttpClient>(std::move(name), nullptr, std::move(options));
    }
    const SmartHttpClient::Options& options() const { return options_; }
    // Ends the requests in flight of every client made from these options (and every later
    // one) with HttpCancelledError; their awaiting coroutines resume before it returns.
    void shutdown() { options_.stop->cancel(); }

private:
    SmartHttpClient::Options options_;
};

}  // namespace zt
