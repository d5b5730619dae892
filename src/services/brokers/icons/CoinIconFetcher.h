#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace zt {

class Clock;

// Fetches coin pictures: small SVG files over HTTPS, with a size and a time limit, checked to be
// plain pictures before anyone draws them.
class CoinIconFetcher {
public:
    struct Limits {
        qint64 maxBytes = 256 * 1024;
        std::chrono::milliseconds timeout{10'000};
        // Plain http to a loopback host is accepted too (tests).
        bool allowLoopbackHttp = false;
    };
    // The reason given when the peer answered a status other than 200: this text, then the status.
    static constexpr QLatin1String statusErrorPrefix{"Status "};
    // The checked document, or none with the reason.
    using Done = std::function<void(std::optional<QByteArray> svg, const QString& error)>;

    CoinIconFetcher(Limits limits, std::shared_ptr<Clock> clock);
    // Aborts what is in flight; their callbacks never run.
    ~CoinIconFetcher();
    CoinIconFetcher(const CoinIconFetcher&) = delete;
    CoinIconFetcher& operator=(const CoinIconFetcher&) = delete;

    // Whether the address may be fetched: https, or http to a loopback host when allowed.
    bool accepts(const QUrl& url) const;
    // Starts the download; done runs once, later, from the event loop.
    void fetch(const QUrl& url, Done done);

    // Whether an SVG document is a plain picture: well-formed, rooted at <svg>, without a
    // document type (no entities), scripts, foreign objects, or references other than to its
    // own elements ("#id").
    static bool isPlainSvg(const QByteArray& document);

private:
    struct Transfer;

    Limits limits_;
    std::shared_ptr<Clock> clock_;
    std::unique_ptr<QNetworkAccessManager> manager_;
    std::shared_ptr<bool> alive_;
};

}  // namespace zt
