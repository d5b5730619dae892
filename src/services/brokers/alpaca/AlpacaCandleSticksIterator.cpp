/*
 * Fetches one ticker's Alpaca candles page by page for the base iterator, which supplies the
 * ticker, timeframe and cancellation. Each fetch picks its HTTP client anew: the connector's
 * authorised client when the weak source is still alive and yields one, otherwise a fresh plain
 * client. Paging state travels only in the page token.
 */
#include "services/brokers/alpaca/AlpacaCandleSticksIterator.h"

#include "core/http/HttpClient.h"
#include "services/brokers/alpaca/AlpacaRESTApi.h"

namespace zt {

AlpacaCandleSticksIterator::AlpacaCandleSticksIterator(std::weak_ptr<ClientSource> connector,
                                                       PlainClientFactory plainClient, BrokersSettings settings,
                                                       Ticker ticker, InstrumentTimeframe timeframe)
    : BaseCandleSticksIterator(QString::fromLatin1(AlpacaRESTApi::brokerId), std::move(ticker), timeframe),
      connector_(std::move(connector)),
      plainClient_(std::move(plainClient)),
      settings_(std::move(settings)) {}

QCoro::Task<BaseApiResponse> AlpacaCandleSticksIterator::fecthCandleSticks(int, std::optional<CandlePageToken> token) {
    std::optional<QString> pageToken;
    // Only a text token is passed on as the page token; no token, or one of another kind, asks for
    // the first page.
    if (token && std::holds_alternative<QString>(*token)) pageToken = std::get<QString>(*token);
    // The plain client, when used, lives until the page is read.
    std::shared_ptr<HttpClient> plain;
    HttpClient* client = nullptr;
    // The source may be gone, may hold no function, or may return null while disconnected; each
    // case falls through to the plain client.
    if (const auto source = connector_.lock(); source && *source) client = (*source)();
    if (!client) {
        plain = plainClient_();
        client = plain.get();
    }
    co_return co_await AlpacaRESTApi::fecthCandleSticks(*client, settings_.alpaca().dataUrl, ticker(), timeframe(),
                                                        pageToken, cancellation());
}

}  // namespace zt
