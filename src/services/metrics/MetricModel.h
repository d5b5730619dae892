#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "core/enums/EnumInfo.h"

namespace zt {

// The kinds of metric list kept per ticker and timeframe.
ZT_ENUM(MetricType, technical, seasonal, general)
// The direction of a signal.
ZT_ENUM(SignalType, buy, sell, neutral)
// How the seasonal chart expresses a candle.
ZT_ENUM(CandleValueUnit, percentChange)

// "MetricType.technical", "SignalType.buy", "CandleValueUnit.percentChange"
QString toText(MetricType value);
QString toText(SignalType value);
QString toText(CandleValueUnit value);

// A direction with a strength in [0, 1]: the given strength is clamped, and a strength that is
// not a number counts as 0.
class MetricSignal {
public:
    MetricSignal(SignalType type, double strength);

    SignalType type() const { return type_; }
    double strength() const { return strength_; }

    bool operator==(const MetricSignal&) const = default;

private:
    SignalType type_;
    double strength_;
};

// One computed metric. `id` is its stable key (the English catalogue name, "RSI"), by which
// descriptions, categories and figures are looked up; `name` is the text shown, in the language
// active when it was computed.
class BaseMetric {
public:
    virtual ~BaseMetric() = default;

    const QString& id() const { return id_; }
    const QString& name() const { return name_; }
    double value() const { return value_; }
    const std::optional<MetricSignal>& signal() const { return signal_; }

protected:
    BaseMetric(QString id, QString name, double value, std::optional<MetricSignal> signal);
    BaseMetric(const BaseMetric&) = default;
    BaseMetric(BaseMetric&&) = default;
    BaseMetric& operator=(const BaseMetric&) = default;
    BaseMetric& operator=(BaseMetric&&) = default;

private:
    QString id_;
    QString name_;
    double value_;
    std::optional<MetricSignal> signal_;
};

// The groups of technical metrics, compared by value; their texts follow the language.
ZT_ENUM(TechnicalCategory, momentum, trend, volatility, volume, supportResistance)

// A metric of the technical calculator, with its texts in the language of its computation.
class TechnicalMetric final : public BaseMetric {
public:
    struct Texts {
        QString category;
        QString complexity;
        QStringList tradingStyles;
    };

    TechnicalMetric(QString id, QString name, double value, std::optional<MetricSignal> signal,
                    TechnicalCategory category, Texts texts);

    TechnicalCategory category() const { return category_; }
    const QString& categoryName() const { return texts_.category; }
    const QString& complexity() const { return texts_.complexity; }
    const QStringList& tradingStyles() const { return texts_.tradingStyles; }

private:
    TechnicalCategory category_;
    Texts texts_;
};

// The mean percent change of a candle over its predecessor; always with a signal.
class SeasonalMetric final : public BaseMetric {
public:
    SeasonalMetric(QString id, QString name, double value, MetricSignal signal);
};

// A volume or a price; never with a signal.
class GeneralMetric final : public BaseMetric {
public:
    GeneralMetric(QString id, QString name, double value);
};

// The percent change of the close over a period; never with a signal.
class PerformanceMetric final : public BaseMetric {
public:
    PerformanceMetric(QString id, QString name, double value);
};

// The six performance figures of a ticker, in percent; a figure whose history is too short is
// absent.
struct PerformanceMetrics {
    std::optional<double> oneWeek;
    std::optional<double> oneMonth;
    std::optional<double> threeMonths;
    std::optional<double> sixMonths;
    std::optional<double> yearToDate;
    std::optional<double> oneYear;

    bool operator==(const PerformanceMetrics&) const = default;
};

// A named signal summing up several metrics; found by its id, shown by its name.
class GlobalSignal {
public:
    GlobalSignal(QString id, QString name, MetricSignal signal);

    const QString& id() const { return id_; }
    const QString& name() const { return name_; }
    const MetricSignal& signal() const { return signal_; }

private:
    QString id_;
    QString name_;
    MetricSignal signal_;
};

}  // namespace zt
