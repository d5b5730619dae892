#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorsEngine.h"

#include <QDebug>
#include <QPainter>
#include <QThread>
#include <cmath>

#include "core/concurrency/ParallelJobs.h"
#include "core/drawing/IconFonts.h"
#include "core/js_engine/JSFactory.h"
#include "core/log/LogService.h"
#include "core/math/NumberText.h"
#include "models/addin/SubWindowSnapshot.h"
#include "models/addin/dynamic/PropertyValues.h"
#include "models/candles/CandleStickList.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorDrawingCommandKinds.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorLayerPainter.h"

namespace zt {

namespace {

// Candles older than the oldest shown that a run passes for the scripts' warm-up (41 at most,
// the one at `to` included).
constexpr qint64 kWarmUpCandles = 40;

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

IndicatorsEngine::IndicatorsEngine(Dependencies dependencies) : deps_(std::move(dependencies)) {
    const AssetReader read = deps_.readAsset ? deps_.readAsset : AssetReader(readResourceAsset);
    if (auto text = read(QString::fromLatin1(kIndicatorCoreScript))) coreScript_ = *text;
    if (coreScript_.isEmpty()) print(QStringLiteral("The indicators' core script could not be read"));
    // The calling thread takes part in every batch.
    pool_.setMaxThreadCount(std::max(0, QThread::idealThreadCount() - 1));
    // Room for a script's own stack limit and the painting beside it, whatever the platform's default.
    pool_.setStackSize(uint(deps_.limits.maxStackSize + 8u * 1024u * 1024u));
    // Fonts are registered here, on this thread, before any paint needs them elsewhere.
    IconFonts::materialIconsFamily();
}

IndicatorsEngine::~IndicatorsEngine() = default;

void IndicatorsEngine::initialize(const IndicatorsContext& context) {
    indicatorsContext_ = context;
    activeIndicators_.clear();
    stopped_.clear();
    numberErrorsLogged_.clear();
    std::vector<std::shared_ptr<IndicatorLane>> previous = std::move(lanes_);
    lanes_.clear();
    const std::vector<IndicatorPtr> catalogue = deps_.catalogue ? deps_.catalogue() : std::vector<IndicatorPtr>{};
    for (const IndicatorContextPtr& placed : context.contexts) {
        if (!placed || !placed->isVisible) continue;
        const auto found = std::find_if(catalogue.begin(), catalogue.end(),
                                        [&](const IndicatorPtr& i) { return i && i->key == placed->key; });
        if (found == catalogue.end()) continue;
        activeIndicators_.push_back(*found);
        // An indicator that stays keeps its runtime, and with it the candles it was given.
        const auto kept = std::find_if(previous.begin(), previous.end(), [&](const auto& lane) {
            return lane && lane->indicator() == *found;
        });
        if (kept != previous.end())
            lanes_.push_back(std::move(*kept));
        else
            lanes_.push_back(std::make_shared<IndicatorLane>(*found, deps_.limits, coreScript_));
        try {
            propertiesParser_.parse(**found, (*found)->code);
        } catch (const ScriptTooLongError& e) {
            // Too long to run on the chart: it shows why instead.
            stopped_[found->get()] = QString::fromUtf8(e.what());
            print(QStringLiteral("%1: %2").arg((*found)->name, QString::fromUtf8(e.what())));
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
    executePanes({PaneRun{&snapshot, indicatorKey, from, to}}, candleCount, candleAt);
}

void IndicatorsEngine::executePanes(const std::vector<PaneRun>& panes, size_t candleCount, const CandleAt& candleAt) {
    // The panes' earlier primitives are let go of beside the scripts, on the pool.
    auto retired = std::make_shared<std::vector<IndicatorDrawingCommandPtr>>();
    for (const PaneRun& pane : panes) {
        std::vector<IndicatorDrawingCommandPtr>& commands = getDrawingCommandsFor(pane.indicatorKey);
        std::move(commands.begin(), commands.end(), std::back_inserter(*retired));
        commands.clear();
        segments_[pane.indicatorKey].clear();
    }
    if (activeIndicators_.empty() || coreScript_.isEmpty()) return;
    std::vector<IndicatorLane::Run> runs;
    runs.reserve(panes.size());
    for (size_t p = 0; p < panes.size(); ++p) {
        const PaneRun& pane = panes[p];
        const SubWindowSnapshot& s = *pane.snapshot;
        // Panes over the same bars share one copy of their candles.
        CandleSeries series;
        for (size_t earlier = 0; earlier < p && !series; ++earlier)
            if (panes[earlier].from == pane.from && panes[earlier].to == pane.to) series = runs[earlier].candles;
        if (!series) series = candleSeries(candleCount, candleAt, pane.from, pane.to);
        runs.push_back({series,
                        Json{{"leftTime", s.leftTime()},
                             {"msPerPixel", s.pixelToTimeRatio()},
                             {"low", s.low},
                             {"pricePerPixel", s.pricePerPixel},
                             {"height", s.height},
                             {"width", s.width},
                             {"candleWidth", s.candleWidth}},
                        QString(), pane.indicatorKey});
    }
    // Each pane's runs, in the chart's order of indicators. A lane runs once per round: an
    // indicator that two panes take runs in a second round.
    std::vector<std::vector<std::pair<size_t, std::shared_ptr<IndicatorLane>>>> rounds;  // pane, lane
    for (size_t p = 0; p < panes.size(); ++p) {
        const bool repeated = std::any_of(panes.begin(), panes.begin() + qsizetype(p),
                                          [&](const PaneRun& earlier) { return earlier.indicatorKey == panes[p].indicatorKey; });
        if (repeated) continue;
        for (const std::shared_ptr<IndicatorLane>& lane : lanes_) {
            const Indicator& indicator = *lane->indicator();
            if (!belongs(indicator, panes[p].indicatorKey) || stopped_.count(&indicator)) continue;
            size_t round = 0;
            while (round < rounds.size() && std::any_of(rounds[round].begin(), rounds[round].end(),
                                                         [&](const auto& taken) { return taken.second == lane; }))
                ++round;
            if (round == rounds.size()) rounds.emplace_back();
            rounds[round].emplace_back(p, lane);
        }
    }
    for (const auto& round : rounds) {
        // The longest first, as the last runs went, so that none is left to start last.
        auto longestFirst = round;
        std::stable_sort(longestFirst.begin(), longestFirst.end(),
                         [](const auto& a, const auto& b) { return a.second->runCost() > b.second->runCost(); });
        std::vector<std::function<void()>> jobs;
        for (const auto& [p, lane] : longestFirst) {
            IndicatorLane::Run run = runs[p];
            run.propertyValues = propertyValuesScript(*lane->indicator());
            jobs.push_back([lane, run = std::move(run)] { lane->run(run); });
        }
        if (&round == &rounds.front()) jobs.push_back([retired] { retired->clear(); });
        runInParallel(pool_, std::move(jobs));
        for (const auto& [p, lane] : round) file(panes[p].indicatorKey, lane);
    }
    std::set<std::optional<QString>> noticed;
    for (const PaneRun& pane : panes)
        if (noticed.insert(pane.indicatorKey).second) fileNotices(pane.indicatorKey);
}

bool IndicatorsEngine::belongs(const Indicator& indicator, const std::optional<QString>& paneKey) {
    return paneKey ? indicator.key == *paneKey : !indicator.needOwnSpace;
}

// The error of every stopped indicator of the pane, one line each at the pane's top left.
void IndicatorsEngine::fileNotices(const std::optional<QString>& indicatorKey) {
    std::vector<IndicatorDrawingCommandPtr>& commands = getDrawingCommandsFor(indicatorKey);
    int line = 0;
    for (const std::shared_ptr<IndicatorLane>& lane : lanes_) {
        const Indicator& indicator = *lane->indicator();
        const auto stopped = stopped_.find(&indicator);
        if (stopped == stopped_.end() || !belongs(indicator, indicatorKey)) continue;
        auto notice = std::make_shared<IndicatorDrawingCommandNotice>();
        notice->text = QStringLiteral("%1: %2").arg(indicator.name, stopped->second);
        notice->line = line++;
        notice->indicatorKey = indicatorKey;
        notice->ownSpace = indicator.needOwnSpace;
        commands.push_back(std::move(notice));
    }
}

CandleSeries IndicatorsEngine::candleSeries(size_t candleCount, const CandleAt& candleAt, qint64 from, qint64 to) const {
    auto series = std::make_shared<std::vector<double>>();
    const qint64 count = qint64(candleCount);
    const qint64 oldest = std::min(to + kWarmUpCandles, count - 1);
    const std::optional<qint64> replayTime =
        deps_.replayCurrentTime ? deps_.replayCurrentTime() : std::optional<qint64>{};
    series->resize(size_t(std::max<qint64>(0, oldest - std::max<qint64>(from, 0) + 1)) * 6);
    size_t at = 0;
    for (qint64 i = oldest; i >= std::max<qint64>(from, 0); --i) {
        const CandleStick& c = candleAt(size_t(i));
        if (c.isFiller || (replayTime && c.time > *replayTime)) continue;
        for (const double v : {double(c.time), c.open, c.close, c.high, c.low, c.volume.value_or(0.0)}) (*series)[at++] = v;
    }
    series->resize(at);
    return series;
}

// Passes on what a lane's run printed and logged, and files what it drew under the pane.
void IndicatorsEngine::file(const std::optional<QString>& indicatorKey, const std::shared_ptr<IndicatorLane>& lane) {
    const Indicator& indicator = *lane->indicator();
    for (const IndicatorLane::Report& r : lane->takeReports()) {
        if (r.kind == IndicatorLane::Report::Kind::print)
            print(r.text);
        else
            logNumberError(indicator.key, r.channel, r.text);
    }
    if (lane->limitExceeded()) {
        // What it drew is dropped with the run; the pane shows why instead.
        stopped_[&indicator] = lane->stopReason();
        print(QStringLiteral("%1 is stopped until the chart's indicators change").arg(indicator.name));
    }
    std::vector<IndicatorDrawingCommandPtr>& commands = getDrawingCommandsFor(indicatorKey);
    for (IndicatorDrawingCommandPtr& command : lane->takeCommands()) commands.push_back(std::move(command));
    segments_[indicatorKey].push_back({commands.size(), lane});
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
    drawPanes({PaneCanvas{&canvas, &snapshot}});
}

void IndicatorsEngine::drawPanes(const std::vector<PaneCanvas>& panes) const {
    // A pane's primitives, and a canvas, take one thread at a time: a pane or a canvas named
    // again waits for a later round.
    std::vector<PaneCanvas> round, later;
    for (const PaneCanvas& pane : panes) {
        const bool taken = std::any_of(round.begin(), round.end(), [&](const PaneCanvas& p) {
            return p.snapshot->indicatorKey == pane.snapshot->indicatorKey || p.canvas == pane.canvas;
        });
        (taken ? later : round).push_back(pane);
    }
    drawRound(round);
    if (!later.empty()) drawPanes(later);
}

void IndicatorsEngine::drawRound(const std::vector<PaneCanvas>& panes) const {
    std::vector<IndicatorLayerPainter::Canvas> canvases;
    std::vector<std::vector<std::shared_ptr<IndicatorLane>>> lanes;  // of each part
    for (const PaneCanvas& pane : panes) {
        const auto found = drawingCommands_.find(pane.snapshot->indicatorKey);
        if (found == drawingCommands_.end() || found->second.empty()) continue;
        const std::vector<IndicatorDrawingCommandPtr>& commands = found->second;
        IndicatorLayerPainter::Canvas canvas{pane.canvas, pane.snapshot, {}};
        std::vector<std::shared_ptr<IndicatorLane>> partLanes;
        size_t begin = 0;
        auto addPart = [&](size_t end, std::shared_ptr<IndicatorLane> lane) {
            if (end <= begin) return;
            canvas.parts.push_back({std::span(commands).subspan(begin, end - begin), lane ? lane->paintCost() : 0.0});
            partLanes.push_back(std::move(lane));
            begin = end;
        };
        if (const auto s = segments_.find(pane.snapshot->indicatorKey); s != segments_.end())
            for (const Segment& segment : s->second) addPart(std::min(segment.end, commands.size()), segment.lane.lock());
        addPart(commands.size(), nullptr);  // what was filed by other means
        canvases.push_back(std::move(canvas));
        lanes.push_back(std::move(partLanes));
    }
    for (IndicatorLayerPainter::Canvas& c : canvases) {
        c.canvas->save();
        c.canvas->setRenderHint(QPainter::Antialiasing, true);
    }
    layerPainter_.paint(pool_, canvases);
    for (size_t c = 0; c < canvases.size(); ++c) {
        canvases[c].canvas->restore();
        for (size_t p = 0; p < canvases[c].parts.size(); ++p)
            if (lanes[c][p]) lanes[c][p]->setPaintCost(canvases[c].parts[p].measured);
    }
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
        // Wrapped as a chart run wraps it: what compiles here runs there.
        result = runtime->evaluate(code, false);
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

void IndicatorsEngine::logNumberError(const QString& indicatorKey, const QString& channel, const QString& error) {
    if (!numberErrorsLogged_.insert({indicatorKey, channel}).second) return;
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
