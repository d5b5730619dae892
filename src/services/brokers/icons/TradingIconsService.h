#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "models/instruments/Ticker.h"
#include "services/brokers/icons/CoinIconFetcher.h"
#include "services/brokers/icons/TickerIcon.h"

class QSettings;

namespace zt {

class Clock;

// Where coin pictures come from.
struct TradingIconsSettings {
    static constexpr const char* coinIconsUrlKey = "coin_icons_url";
    // Accepts plain http to a loopback host for the coin pictures (tests only).
    static constexpr const char* allowLoopbackHttpKey = "coin_icons_allow_loopback_http";
    // An open set of coin icons (CC0) on a public CDN; code + ".svg" is appended.
    static const QString defaultCoinIconsUrl;

    QString coinIconsUrl = defaultCoinIconsUrl;
    bool allowLoopbackHttp = false;

    static TradingIconsSettings load(const QSettings& settings);
};

// The small icon of each ticker, shared by every connector's getSymbolIcon: the generic image
// for stocks, a currency image for forex, a coin picture fetched once per broker and coin for
// crypto. Icons are kept for the run under "<broker id>.<base asset>" in lower case.
class TradingIconsService {
public:
    static constexpr int iconSize = 16;
    static constexpr qint64 maxPictureBytes = 256 * 1024;
    static constexpr std::chrono::seconds pictureTimeout{10};
    static constexpr const char* genericImage = "images/symbols/generic.png";
    static constexpr const char* currencyImageFolder = "images/symbols/currency/";

    struct Dependencies {
        TradingIconsSettings settings;
        std::shared_ptr<Clock> clock;  // default: the system clock
        // Reads an image asset by its path; default: the built-in images.
        std::function<QImage(const QString& path)> loadImage;
    };

    explicit TradingIconsService(Dependencies dependencies = {});
    ~TradingIconsService();
    TradingIconsService(const TradingIconsService&) = delete;
    TradingIconsService& operator=(const TradingIconsService&) = delete;

    // The ticker's icon; none for a ticker of no known market, or when a coin picture cannot
    // even be asked for. fallback is shown when no icon can be had (a broker logo, or none).
    TickerIconPtr getIcon(const Ticker& ticker, const TickerIconPtr& fallback = {});

    // "<broker id>.<base asset>" in lower case.
    static QString keyOf(const Ticker& ticker);
    // The icon kept under the key, if any.
    TickerIconPtr storedIcon(const QString& key) const;
    // A built-in image asset ("images/symbols/generic.png"); a null image when there is none.
    static QImage builtInImage(const QString& path);
    // A broker's built-in logo scaled into a size × size square; a transparent square when the
    // asset is missing.
    static QImage brokerLogo(const QString& path, int size);
    // The size the logos are kept at; each ask scales the kept picture.
    static constexpr int logoSize = 64;
    // The kept logo in a size × size square.
    static QImage scaledLogo(const QImage& logo, int size);
    // A ticker's picture for a broker that shows coin pictures: the icon's image, or its coin
    // picture drawn at 16 × 16 once it is in; the broker logo while it loads (and, with
    // logoAsFallback, when it failed); none for a ticker of no known market. Without an icon
    // service, the logo.
    static std::optional<QImage> symbolImage(TradingIconsService* icons, const Ticker& ticker, const QImage& logo,
                                             bool logoAsFallback = true);
    // A ready picture's SVG document drawn into an iconSize square; a null image when it does not draw.
    static QImage renderPicture(const QByteArray& svg);

private:
    struct State {
        std::map<QString, TickerIconPtr> icons;
    };

    TickerIconPtr genericIcon() const;
    TickerIconPtr currencyIcon(const QString& key, const QString& code, const TickerIconPtr& fallback);
    TickerIconPtr coinIcon(const QString& key, const QString& code, const TickerIconPtr& fallback);

    TradingIconsSettings settings_;
    std::shared_ptr<Clock> clock_;
    std::function<QImage(const QString&)> loadImage_;
    std::shared_ptr<State> state_;
    std::unique_ptr<CoinIconFetcher> fetcher_;
};

}  // namespace zt
