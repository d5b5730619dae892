#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorLane.h"

#include <chrono>

#include "core/js_engine/JSFactory.h"

namespace zt {

namespace {

// The global that carries the candles into the runtime.
constexpr const char* kCandleSeriesGlobal = "__candleSeries";

}  // namespace

IndicatorLane::IndicatorLane(IndicatorPtr indicator, JsSyncLimits limits, QString coreScript)
    : indicator_(std::move(indicator)),
      limits_(std::move(limits)),
      coreScript_(std::move(coreScript)),
      decoder_(IndicatorMessageDecoder::Reporting{
          [this](const QString& channel, const QString& error) {
              reports_.push_back({Report::Kind::numberError, error, channel});
          },
          [this](const QString& line) { print(line); }}) {}

IndicatorLane::~IndicatorLane() = default;

void IndicatorLane::run(const Run& run) {
    const auto start = std::chrono::steady_clock::now();
    commands_.clear();
    limitExceeded_ = false;
    try {
        prepareRuntime();
        setCandles(run.candles);
        runtime_->setGlobal(QStringLiteral("chartView"), run.chartView);
        report(runtime_->evaluate(run.propertyValues));
        paneKey_ = run.paneKey;
        const JsEvaluationResult result = runtime_->evaluate(indicator_->code, false);
        report(result);
        limitExceeded_ = result.limitExceeded;
        runtime_->complete();
        // A script stopped by a limit runs no more until the next initialize: what it holds goes.
        if (limitExceeded_) {
            runtime_.reset();
            candles_.reset();
        }
    } catch (const std::exception& e) {
        print(QStringLiteral("ERRO: ") + QString::fromUtf8(e.what()));
    }
    runCost_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void IndicatorLane::prepareRuntime() {
    if (!runtime_) {
        runtime_ = JSFactory::createSync(limits_);
        runtime_->installSeriesFunctions();
        for (const QString& channel : IndicatorChannel::all())
            runtime_->onMessage(channel, [this, channel](const Json& payload) { return onMessage(channel, payload); });
    }
    report(runtime_->loadLibrary(coreScript_));
}

void IndicatorLane::setCandles(const CandleSeries& candles) {
    if (candles_ == candles || (candles_ && *candles_ == *candles)) return;
    runtime_->setGlobalFloat64Array(QString::fromLatin1(kCandleSeriesGlobal), *candles);
    report(runtime_->evaluate(
        QStringLiteral("var candles = Candle.fromSeries(%1);\n").arg(QLatin1String(kCandleSeriesGlobal))));
    candles_ = candles;
}

Json IndicatorLane::onMessage(const QString& channel, const Json& payload) {
    IndicatorDrawingCommandPtr command = decoder_.decode(channel, payload);
    if (command) {
        command->indicatorKey = paneKey_;
        command->ownSpace = indicator_->needOwnSpace;
        commands_.push_back(std::move(command));
    }
    return nullptr;
}

std::vector<IndicatorDrawingCommandPtr> IndicatorLane::takeCommands() { return std::exchange(commands_, {}); }

std::vector<IndicatorLane::Report> IndicatorLane::takeReports() { return std::exchange(reports_, {}); }

void IndicatorLane::report(const JsEvaluationResult& result) {
    if (result.isError && !result.message.isEmpty()) print(result.message);
}

void IndicatorLane::print(const QString& line) { reports_.push_back({Report::Kind::print, line, QString()}); }

}  // namespace zt
