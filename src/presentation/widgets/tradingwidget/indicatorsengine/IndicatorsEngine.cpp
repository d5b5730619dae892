#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorsEngine.h"

#include <QDebug>
#include <QPainter>
#include <cmath>

#include "core/js_engine/JSFactory.h"
#include "core/log/LogService.h"
#include "core/math/NumberText.h"
#include "models/addin/SubWindowSnapshot.h"
#include "models/addin/dynamic/PropertyValues.h"
#include "models/candles/CandleStickList.h"

namespace zt {

namespace {

// Candles older than the oldest shown that a run passes for the scripts' warm-up (41 at most,
// the one at `to` included).
constexpr qint64 kWarmUpCandles = 40;
// The global that carries the candles into the runtime: six numbers per candle.
constexpr const char* kCandleSeriesGlobal = "__candleSeries";

// A text as a JavaScript string literal: JSON with every character outside ASCII escaped, so
// that no character of it can end the literal or the line.
QString jsLiteral(const QString& text) {
    return QString::fromStdString(Json(text.toStdString()).dump(-1, ' ', true, Json::error_handler_t::replace));
}

// "0x" and eight lowercase hexadecimal digits: alpha, red, green, blue.
QString colorText(const Color& color) {
    auto channel = [](double v) { return QStringLiteral("%1").arg(int(v * 255) & 0xff, 2, 16, QLatin1Char('0')); };
    return QStringLiteral("0x") + channel(color.a) + channel(color.r) + channel(color.g) + channel(color.b);
}

template <typename T>
void put(std::vector<std::pair<QString, T>>& entries, const QString& name, T value) {
    for (auto& entry : entries) {
        if (entry.first == name) {
            entry.second = std::move(value);
            return;
        }
    }
    entries.emplace_back(name, std::move(value));
}

}  // namespace

JsSyncLimits indicatorScriptLimits() {
    JsSyncLimits limits;
    limits.timeLimit = std::chrono::milliseconds(1000);
    limits.memoryLimit = 128u * 1024u * 1024u;
    return limits;
}

IndicatorsEngine::IndicatorsEngine(Dependencies dependencies)
    : deps_(std::move(dependencies)),
      decoder_(IndicatorMessageDecoder::Reporting{
          [this](const QString& channel, const QString& error) { logNumberError(channel, error); },
          [this](const QString& line) { print(line); }}) {
    const AssetReader read = deps_.readAsset ? deps_.readAsset : AssetReader(readResourceAsset);
    if (auto text = read(QString::fromLatin1(kIndicatorCoreScript))) coreScript_ = *text;
    if (coreScript_.isEmpty()) print(QStringLiteral("The indicators' core script could not be read"));
    runtime_ = JSFactory::createSync(deps_.limits);
    runtime_->installSeriesFunctions();
    registerHandlers();
}

IndicatorsEngine::~IndicatorsEngine() = default;

void IndicatorsEngine::initialize(const IndicatorsContext& context) {
    indicatorsContext_ = context;
    activeIndicators_.clear();
    stopped_.clear();
    numberErrorsLogged_.clear();
    const std::vector<IndicatorPtr> catalogue = deps_.catalogue ? deps_.catalogue() : std::vector<IndicatorPtr>{};
    for (const IndicatorContextPtr& placed : context.contexts) {
        if (!placed || !placed->isVisible) continue;
        const auto found = std::find_if(catalogue.begin(), catalogue.end(),
                                        [&](const IndicatorPtr& i) { return i && i->key == placed->key; });
        if (found == catalogue.end()) continue;
        activeIndicators_.push_back(*found);
        try {
            propertiesParser_.parse(**found, (*found)->code);
        } catch (const std::exception& e) {
            // The script still runs, each declaration giving its own default.
            print(QStringLiteral("%1: %2").arg((*found)->name, QString::fromUtf8(e.what())));
        }
    }
}

void IndicatorsEngine::executeIndicators(const SubWindowSnapshot& snapshot, const std::optional<QString>& indicatorKey,
                                         const CandleStickList& candles, qint64 from, qint64 to) {
    executeIndicators(snapshot, indicatorKey, candles.length(),
                      [&candles](size_t i) -> const CandleStick& { return candles[i]; }, from, to);
}

void IndicatorsEngine::executeIndicators(const SubWindowSnapshot& snapshot, const std::optional<QString>& indicatorKey,
                                         size_t candleCount, const CandleAt& candleAt, qint64 from, qint64 to) {
    clearDrawingCommandsFor(indicatorKey);
    if (activeIndicators_.empty() || coreScript_.isEmpty()) return;
    try {
        loadCore();
        setCandles(snapshot, candleCount, candleAt, from, to);
    } catch (const std::exception& e) {
        print(QStringLiteral("ERRO: ") + QString::fromUtf8(e.what()));
        return;
    }
    for (const IndicatorPtr& indicator : activeIndicators_) {
        const bool belongs = indicatorKey ? indicator->key == *indicatorKey : !indicator->needOwnSpace;
        if (!belongs || stopped_.count(indicator.get())) continue;
        try {
            runIndicator(indicator, indicatorKey);
        } catch (const std::exception& e) {
            print(QStringLiteral("ERRO: ") + QString::fromUtf8(e.what()));
        }
    }
    currentIndicator_.clear();
    runtime_->complete();
}

void IndicatorsEngine::loadCore() { report(runtime_->loadLibrary(coreScript_)); }

void IndicatorsEngine::setCandles(const SubWindowSnapshot& snapshot, size_t candleCount, const CandleAt& candleAt,
                                  qint64 from, qint64 to) {
    std::vector<double> series;
    const qint64 count = qint64(candleCount);
    const qint64 oldest = std::min(to + kWarmUpCandles, count - 1);
    const std::optional<qint64> replayTime =
        deps_.replayCurrentTime ? deps_.replayCurrentTime() : std::optional<qint64>{};
    series.resize(size_t(std::max<qint64>(0, oldest - std::max<qint64>(from, 0) + 1)) * 6);
    size_t at = 0;
    for (qint64 i = oldest; i >= std::max<qint64>(from, 0); --i) {
        const CandleStick& c = candleAt(size_t(i));
        if (c.isFiller || (replayTime && c.time > *replayTime)) continue;
        for (const double v : {double(c.time), c.open, c.close, c.high, c.low, c.volume.value_or(0.0)}) series[at++] = v;
    }
    series.resize(at);
    // The panes of one chart build with the same candles: the array is made once for them.
    if (!candlesSeries_ || *candlesSeries_ != series) {
        runtime_->setGlobalFloat64Array(QString::fromLatin1(kCandleSeriesGlobal), series);
        report(runtime_->evaluate(
            QStringLiteral("var candles = Candle.fromSeries(%1);\n").arg(QLatin1String(kCandleSeriesGlobal))));
        candlesSeries_ = std::move(series);
    }
    runtime_->setGlobal(QStringLiteral("chartView"),
                        Json{{"leftTime", snapshot.leftTime()},
                             {"msPerPixel", snapshot.pixelToTimeRatio()},
                             {"low", snapshot.low},
                             {"pricePerPixel", snapshot.pricePerPixel},
                             {"height", snapshot.height},
                             {"width", snapshot.width},
                             {"candleWidth", snapshot.candleWidth}});
}

void IndicatorsEngine::registerHandlers() {
    for (const QString& channel : IndicatorChannel::all())
        runtime_->onMessage(channel, [this, channel](const Json& payload) { return onMessage(channel, payload); });
}

Json IndicatorsEngine::onMessage(const QString& channel, const Json& payload) {
    IndicatorDrawingCommandPtr command = decoder_.decode(channel, payload);
    if (command) {
        command->indicatorKey = currentIndicatorKey_;
        command->ownSpace = currentOwnSpace_;
        getDrawingCommandsFor(currentIndicatorKey_).push_back(std::move(command));
    }
    return nullptr;
}

void IndicatorsEngine::runIndicator(const IndicatorPtr& indicator, const std::optional<QString>& indicatorKey) {
    currentIndicator_ = indicator->key;
    report(runtime_->evaluate(propertyValuesScript(*indicator)));
    currentIndicatorKey_ = indicatorKey;
    currentOwnSpace_ = indicator->needOwnSpace;
    const JsEvaluationResult result = runtime_->evaluate(indicator->code, false);
    report(result);
    if (result.limitExceeded) {
        stopped_.insert(indicator.get());
        print(QStringLiteral("%1 is stopped until the chart's indicators change").arg(indicator->name));
    }
}

QString IndicatorsEngine::propertyValuesScript(const Indicator& indicator) const {
    IndicatorContextPtr placed;
    for (const IndicatorContextPtr& c : indicatorsContext_.contexts) {
        if (c && c->key == indicator.key) {
            placed = c;
            break;
        }
    }
    std::vector<std::pair<QString, QString>> options, bools, ints, doubles, lines, colors;
    for (const PropertyPtr& declared : indicator.properties) {
        PropertyPtr property = declared;
        if (placed) {
            for (const PropertyPtr& own : placed->properties) {
                if (own && own->name == declared->name) {
                    property = own;
                    break;
                }
            }
        }
        const QString& name = declared->name;
        if (auto v = property->valueAs<OptionsValue>())
            put(options, name, jsLiteral(v->value));
        else if (auto v = property->valueAs<BoolValue>())
            put(bools, name, QString::fromLatin1(v->value ? "true" : "false"));
        else if (auto v = property->valueAs<IntValue>())
            put(ints, name, QString::number(v->number));
        else if (auto v = property->valueAs<DoubleValue>())
            put(doubles, name, QString::fromStdString(NumberText::real(v->number)));
        else if (auto v = property->valueAs<BorderValue>())
            put(lines, name, QStringLiteral("p.strokeWidth = %1;p.color = %2;").arg(v->thickness).arg(colorText(v->color)));
        else if (auto v = property->valueAs<RGBAColorValue>())
            put(colors, name, QStringLiteral("p.color = %1;").arg(colorText(v->color)));
    }
    QString text;
    auto setters = [&text](const char* store, const std::vector<std::pair<QString, QString>>& entries) {
        for (const auto& [name, value] : entries)
            text += QStringLiteral("Property.%1.set(%2,%3);\n").arg(QLatin1String(store), jsLiteral(name), value);
    };
    auto paints = [&text](const char* store, const std::vector<std::pair<QString, QString>>& entries) {
        for (const auto& [name, fields] : entries)
            text += QStringLiteral("{var p = new Paint();%1Property.%2.set(%3, p);\n}")
                        .arg(fields, QLatin1String(store), jsLiteral(name));
    };
    setters("_mapOptions", options);
    setters("_mapBool", bools);
    setters("_mapInt", ints);
    setters("_mapDouble", doubles);
    paints("_mapLine", lines);
    paints("_mapRGBA", colors);
    return text;
}

bool IndicatorsEngine::isStopped(const Indicator& indicator) const { return stopped_.count(&indicator) > 0; }

std::pair<double, double> IndicatorsEngine::getExtremes(qint64 from, const std::optional<QString>& indicatorKey,
                                                        double minimum, double maximum) const {
    const auto found = drawingCommands_.find(indicatorKey);
    if (found == drawingCommands_.end()) return {minimum, maximum};
    for (const IndicatorDrawingCommandPtr& command : found->second) {
        const bool belongs = indicatorKey ? command->indicatorKey == indicatorKey : !command->ownSpace;
        if (!belongs) continue;
        const auto [low, high] = command->getExtremes(double(from));
        if (std::isnan(minimum) || std::isnan(low) || std::isnan(maximum) || std::isnan(high)) {
            minimum = maximum = std::nan("");
        } else {
            minimum = std::min(minimum, low);
            maximum = std::max(maximum, high);
        }
    }
    return {minimum, maximum};
}

std::vector<IndicatorDrawingCommandPtr>& IndicatorsEngine::getDrawingCommandsFor(
    const std::optional<QString>& indicatorKey) {
    return drawingCommands_[indicatorKey];
}

void IndicatorsEngine::clearDrawingCommandsFor(const std::optional<QString>& indicatorKey) {
    const auto found = drawingCommands_.find(indicatorKey);
    if (found != drawingCommands_.end()) found->second.clear();
}

void IndicatorsEngine::draw(QPainter& canvas, const SubWindowSnapshot& snapshot) const {
    const auto found = drawingCommands_.find(snapshot.indicatorKey);
    if (found == drawingCommands_.end()) return;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    for (const IndicatorDrawingCommandPtr& command : found->second)
        if (command->indicatorKey == snapshot.indicatorKey) command->draw(snapshot, canvas);
    canvas.restore();
}

JsEvaluationResult IndicatorsEngine::compile(Indicator& indicator, const QString& code) {
    // A runtime of its own, without message handlers: the test run draws nowhere and leaves
    // the chart's runtime as it was.
    std::unique_ptr<JSRuntimeSync> runtime = JSFactory::createSync(deps_.limits);
    runtime->installSeriesFunctions();
    report(runtime->loadLibrary(coreScript_));
    report(runtime->evaluate(QStringLiteral("var candles = [new Candle(0,2,3,5,1,10000)];")));
    JsEvaluationResult result;
    try {
        result = runtime->evaluate(code, true);
        runtime->complete();
    } catch (const std::exception& e) {
        throw std::runtime_error("ERRO: " + std::string(e.what()));
    }
    try {
        propertiesParser_.parse(indicator, code);
    } catch (const PropertiesParseError& e) {
        const QString text = QString::fromUtf8(e.what());
        JsEvaluationResult failure = JsEvaluationResult::failure(text);
        failure.message = text;
        failure.line = 0;
        return failure;
    }
    return result;
}

void IndicatorsEngine::report(const JsEvaluationResult& result) {
    if (result.isError && !result.message.isEmpty()) print(result.message);
}

void IndicatorsEngine::logNumberError(const QString& channel, const QString& error) {
    if (!numberErrorsLogged_.insert({currentIndicator_, channel}).second) return;
    if (deps_.logError) {
        deps_.logError(QString::fromLatin1(kIndicatorExecutionError));
        deps_.logError(error);
    } else {
        LogService::error(QString::fromLatin1(kIndicatorExecutionError));
        LogService::error(error);
    }
}

void IndicatorsEngine::print(const QString& line) const {
    if (deps_.debugPrint)
        deps_.debugPrint(line);
    else
        qDebug().noquote() << line;
}

}  // namespace zt
