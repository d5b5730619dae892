/*
 * Hands out one shared icon per broker and base asset and keeps it for the run. getIcon looks in
 * the shared map first; stock tickers get a new generic image on each call without storing it,
 * forex tickers a currency image or the fallback, and crypto tickers a picture that loads through
 * the fetcher. The map sits in a State reached from callbacks by weak pointer, so a late download
 * or placeholder timeout after the service is gone changes nothing. symbolImage turns an icon into
 * a drawable image for the connectors and falls back to the broker logo.
 */
#include "services/brokers/icons/TradingIconsService.h"

#include <QPainter>
#include <QSettings>
#include <QSvgRenderer>
#include <QUrl>

#include "core/log/LogService.h"
#include "core/system/Clock.h"

namespace zt {

const QString TradingIconsSettings::defaultCoinIconsUrl =
    QStringLiteral("https://cdn.jsdelivr.net/npm/cryptocurrency-icons@0.18.1/svg/color/");

TradingIconsSettings TradingIconsSettings::load(const QSettings& settings) {
    TradingIconsSettings loaded;
    const QString url = settings.value(QLatin1String(coinIconsUrlKey)).toString().trimmed();
    // A blank setting keeps the default address; the value is not checked here, but an address the
    // fetcher refuses makes coinIcon return none.
    if (!url.isEmpty()) loaded.coinIconsUrl = url;
    loaded.allowLoopbackHttp = settings.value(QLatin1String(allowLoopbackHttpKey), false).toBool();
    return loaded;
}

TradingIconsService::TradingIconsService(Dependencies dependencies)
    : settings_(std::move(dependencies.settings)),
      clock_(dependencies.clock ? std::move(dependencies.clock) : Clock::system()),
      loadImage_(dependencies.loadImage ? std::move(dependencies.loadImage) : &builtInImage),
      state_(std::make_shared<State>()),
      fetcher_(std::make_unique<CoinIconFetcher>(
          CoinIconFetcher::Limits{maxPictureBytes, pictureTimeout, settings_.allowLoopbackHttp}, clock_)) {}

TradingIconsService::~TradingIconsService() = default;

QString TradingIconsService::keyOf(const Ticker& ticker) {
    // A broker id "Demo" with base asset "BTC" gives "demo.btc".
    return ticker.brokerId.toLower() + QLatin1Char('.') + ticker.baseAsset.toLower();
}

TickerIconPtr TradingIconsService::storedIcon(const QString& key) const {
    auto it = state_->icons.find(key);
    return it == state_->icons.end() ? nullptr : it->second;
}

QImage TradingIconsService::builtInImage(const QString& path) { return QImage(QStringLiteral(":/") + path); }

QImage TradingIconsService::brokerLogo(const QString& path, int size) {
    QImage logo = builtInImage(path);
    if (logo.isNull()) {
        logo = QImage(size, size, QImage::Format_ARGB32_Premultiplied);
        logo.fill(Qt::transparent);
    }
    return logo.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage TradingIconsService::scaledLogo(const QImage& logo, int size) {
    // A logo already at the asked size is returned as is, without scaling.
    if (logo.width() == size && logo.height() == size) return logo;
    return logo.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

std::optional<QImage> TradingIconsService::symbolImage(TradingIconsService* icons, const Ticker& ticker,
                                                       const QImage& logo, bool logoAsFallback) {
    if (!icons) return logo;
    // The logo becomes a new image icon on each call, but it only matters when getIcon builds an
    // icon, since a stored one is returned first.
    const TickerIconPtr icon = icons->getIcon(ticker, logoAsFallback ? TickerIcon::fromImage(logo) : TickerIconPtr{});
    if (!icon) return std::nullopt;
    if (icon->kind() == TickerIcon::Kind::image) return icon->image();
    if (icon->state() == TickerIcon::PictureState::ready) {
        QImage picture = renderPicture(icon->svg());
        if (!picture.isNull()) return picture;
    }
    // A failed picture without the logo fallback gives a null image, while a loading one still
    // shows the logo; a ready picture that does not draw also ends on the logo.
    if (icon->state() == TickerIcon::PictureState::failed && !logoAsFallback) return QImage();
    return logo;
}

QImage TradingIconsService::renderPicture(const QByteArray& svg) {
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) return {};
    QImage image(iconSize, iconSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSizeF size = renderer.defaultSize();
    // An SVG with no usable size of its own is drawn to fill the square.
    if (size.isEmpty()) size = QSizeF(iconSize, iconSize);
    const QSizeF fitted = size.scaled(QSizeF(iconSize, iconSize), Qt::KeepAspectRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The fitted picture is centred: a 32 × 16 document becomes 16 × 8, drawn 4 pixels down.
    renderer.render(&painter, QRectF((iconSize - fitted.width()) / 2, (iconSize - fitted.height()) / 2, fitted.width(),
                                     fitted.height()));
    painter.end();
    return image;
}

TickerIconPtr TradingIconsService::getIcon(const Ticker& ticker, const TickerIconPtr& fallback) {
    const QString key = keyOf(ticker);
    // A stored icon wins even when this call passes another fallback.
    if (TickerIconPtr stored = storedIcon(key)) return stored;
    const QString code = ticker.baseAsset.toLower();
    switch (ticker.market) {
    case TickerMarket::stock:
        // Stock icons are neither stored nor shared, so the image is read again on each call.
        return genericIcon();
    case TickerMarket::crypto:
        return coinIcon(key, code, fallback);
    case TickerMarket::forex:
        return currencyIcon(key, code, fallback);
    case TickerMarket::undefined:
        break;
    }
    // A ticker of undefined market gets none.
    return nullptr;
}

TickerIconPtr TradingIconsService::genericIcon() const {
    return TickerIcon::fromImage(loadImage_(QLatin1String(genericImage)));
}

TickerIconPtr TradingIconsService::currencyIcon(const QString& key, const QString& code,
                                                const TickerIconPtr& fallback) {
    // A code under three letters gets the fallback without storing it; longer codes use their
    // first three letters, so "usdt" looks up "usd.png".
    if (code.size() < 3) return fallback;
    const QImage image = loadImage_(QLatin1String(currencyImageFolder) + code.left(3) + QStringLiteral(".png"));
    // A missing image gives the fallback, or the generic image when there is none; whichever it
    // is, it is stored for the key.
    TickerIconPtr icon = !image.isNull() ? TickerIcon::fromImage(image) : fallback ? fallback : genericIcon();
    state_->icons[key] = icon;
    return icon;
}

TickerIconPtr TradingIconsService::coinIcon(const QString& key, const QString& code, const TickerIconPtr& fallback) {
    // The code is one path segment: any "/", "?" or "%" in it is encoded.
    const QUrl url(settings_.coinIconsUrl + QString::fromLatin1(QUrl::toPercentEncoding(code)) + QStringLiteral(".svg"));
    // An empty code or a refused address gives none and stores nothing, so the next call tries
    // again.
    if (code.isEmpty() || !fetcher_->accepts(url)) return nullptr;

    std::weak_ptr<State> weakState = state_;
    // A placeholder that runs out of time leaves the fallback to the next callers.
    auto storeFallback = [weakState, key, fallback] {
        auto state = weakState.lock();
        // Without a fallback, the loading picture stays stored.
        if (state && fallback) state->icons[key] = fallback;
    };
    TickerIconPtr icon = TickerIcon::picture(clock_, fallback, storeFallback);
    // Stored before the fetch starts, so a second call while loading gets the same icon and starts
    // no second download.
    state_->icons[key] = icon;
    std::weak_ptr<TickerIcon> weakIcon = icon;
    fetcher_->fetch(url, [weakIcon, storeFallback, url](std::optional<QByteArray> svg, const QString& error) {
        auto icon = weakIcon.lock();
        // The lock fails only once the map and every view have let the icon go.
        if (!icon) return;
        if (svg) {
            icon->setReady(std::move(*svg));
            return;
        }
        // A coin without a picture is common; only a refused or damaged file is worth a line.
        if (!error.startsWith(CoinIconFetcher::statusErrorPrefix))
            LogService::error(QStringLiteral("Unable to load the coin icon ") + url.toString(), error);
        // The failed state reaches the views that hold the icon now; storeFallback then gives
        // later callers the fallback in place of the failed picture.
        icon->setFailed();
        storeFallback();
    });
    return icon;
}

}  // namespace zt
