#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "core/enums/EnumInfo.h"
#include "core/json/Json.h"

namespace zt {

ZT_ENUM(AssetType, crypto, forex)

class AbstractAsset;
using AssetPtr = std::shared_ptr<const AbstractAsset>;

// A currency or crypto-currency of the reference list of assets.
class AbstractAsset {
public:
    virtual ~AbstractAsset() = default;

    QString code;    // USD, BTC
    QString name;
    QString symbol;  // display symbol
    QString image;   // address or path of the image
    virtual AssetType type() const = 0;

    // "crypto" at "type" reads a CryptoAsset, anything else a CurrencyAsset. Raises
    // JsonFieldError when a text (or a currency's rate) is missing or of another kind.
    static AssetPtr fromJson(const Json& map);
    // The assets of a list; one that fails to read is logged and skipped.
    static std::vector<AssetPtr> listFromJson(const Json& list);
    virtual Json toJson() const;

    // "Currency(code: USD, symbol: $)"
    QString toString() const;

protected:
    void readTexts(const Json& map);
};

class CryptoAsset : public AbstractAsset {
public:
    AssetType type() const override { return AssetType::crypto; }
    static std::shared_ptr<CryptoAsset> fromJson(const Json& map);
};

class CurrencyAsset : public AbstractAsset {
public:
    AssetType type() const override { return AssetType::forex; }
    double exchgRateToUSD = 0;  // the weight of the conversion from this currency to USD

    static std::shared_ptr<CurrencyAsset> fromJson(const Json& map);
    Json toJson() const override;
};

}  // namespace zt
