#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "core/js_engine/JSRuntimeSyncNative.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorCandles.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorDrawingCommand.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorMessages.h"
#include "services/indicators/Indicator.h"

namespace zt {

// One chart indicator with a script runtime of its own, so that the chart's indicators can run
// side by side on several threads, off the interface thread. A lane is used by one thread at a
// time. What it would print
// or log while it runs is kept, in order, until the engine passes it on from its own thread.
//
// A run is bounded: it files at most kMaxPrimitives primitives and prints at most
// kMaxPrintedLines lines (one line says so past either), what it files counts against the
// script's memory limit, and a run stopped by a limit files nothing.
class IndicatorLane {
public:
    static constexpr size_t kMaxPrimitives = 100'000;
    static constexpr size_t kMaxPrintedLines = 1'000;

    struct Report {
        enum class Kind { print, numberError };
        Kind kind;
        QString text;
        QString channel;  // of a number error
    };
    // What one run of the script needs, prepared on the engine's thread.
    struct Run {
        IndicatorCandlesPtr candles;
        Json chartView;
        QString propertyValues;  // the script that fills the property stores
        QString code;            // the indicator's script, as it was when the run was asked
        std::optional<QString> paneKey;
        // Set from another thread: the run stops and leaves nothing behind.
        std::shared_ptr<const std::atomic<bool>> cancel;
    };

    IndicatorLane(IndicatorPtr indicator, JsSyncLimits limits, QString coreScript);
    ~IndicatorLane();
    IndicatorLane(const IndicatorLane&) = delete;
    IndicatorLane& operator=(const IndicatorLane&) = delete;

    const IndicatorPtr& indicator() const { return indicator_; }

    // Runs the script over the candles (the runtime is made at the first run, and the candles
    // are handed to it again only when they change). Any thread; raises nothing.
    void run(const Run& run);

    // What the last run drew, printed and logged, handed over once.
    std::vector<IndicatorDrawingCommandPtr> takeCommands();
    std::vector<Report> takeReports();
    // What the last run drew (the primitives it filed, in order), as a number that stands for
    // them alone: equal numbers, equal drawings. A run that draws just what the last whole run for
    // its pane drew (each primitive of the same kind and values) gets that run's number, any other
    // a new one.
    size_t drawnFingerprint() const { return drawn_; }
    // Whether the last run was cancelled: it then drew, printed and logged nothing.
    bool cancelled() const { return cancelled_; }
    // Whether the last run was stopped by the time or memory limit, and why.
    bool limitExceeded() const { return limitExceeded_; }
    const QString& stopReason() const { return stopReason_; }

    // The time the last run took, in ms: how long the next one may take.
    double runCost() const { return runCost_; }
    // The time the lane's primitives took to paint, last time: how heavy they are.
    double paintCost() const { return paintCost_; }
    void setPaintCost(double milliseconds) { paintCost_ = milliseconds; }

private:
    // A message whose primitive was filed, kept to be compared with the next run's: its primitive,
    // whose source values stay as they were filed.
    struct SentMessage {
        QString channel;
        IndicatorDrawingCommandPtr command;
    };
    // What the last whole run for a pane sent, and its number.
    struct PaneMessages {
        std::vector<SentMessage> messages;
        size_t fingerprint = 0;
    };

    const SentMessage* earlierMessage(const QString& channel) const;
    void keepSent(SentMessage sent, bool same);
    void endSending(bool whole);
    // Buffers for the packed lists of messages, handed back when their messages are let go.
    std::vector<std::uint8_t> takeBuffer(size_t bytes);
    void recycle(Json& payload, int depth = 0);
    size_t newFingerprint();

    void prepareRuntime();
    void setCandles(const IndicatorCandlesPtr& candles);
    size_t keptCandles(const IndicatorCandles& candles) const;
    Json onMessage(const QString& channel, Json& payload);
    void report(const JsEvaluationResult& result);
    // The result of the indicator's own script: a stack overflow's trace (a line per frame, tens of
    // KB) is printed once, not at every run, until the script changes.
    void reportScript(const JsEvaluationResult& result, const QString& code);
    void print(const QString& line);  // what the script prints, up to the run's bound
    void note(const QString& line);   // what the engine says of the run, always

    IndicatorPtr indicator_;
    JsSyncLimits limits_;
    QString coreScript_;
    std::unique_ptr<JSRuntimeSync> runtime_;
    IndicatorMessageDecoder decoder_;
    IndicatorCandlesPtr candles_;  // what the runtime's `candles` were made of
    std::optional<QString> paneKey_;
    std::vector<IndicatorDrawingCommandPtr> commands_;
    size_t drawn_ = 0;  // the fingerprint of commands_
    std::map<std::optional<QString>, PaneMessages> sent_;
    std::vector<SentMessage> sending_;  // by this run
    bool sendingSame_ = true;           // every message of this run so far is as the pane's last run's
    std::shared_ptr<IndicatorListSpares> spareLists_ = std::make_shared<IndicatorListSpares>();  // of its primitives gone
    std::vector<std::vector<std::uint8_t>> spareBuffers_;
    size_t spareBytes_ = 0;
    const size_t fingerprintSeed_;
    size_t fingerprints_ = 0;  // given out
    std::vector<Report> reports_;
    size_t printed_ = 0;                 // lines of this run, printed or not
    bool primitivesCut_ = false;         // this run sent more than the primitives kept
    std::set<QString> numberErrors_;     // channels whose number error this run reported
    bool limitExceeded_ = false;
    QString overflowPrinted_;  // the script whose stack overflow was printed
    bool cancelled_ = false;
    QString stopReason_;
    double runCost_ = 0;
    double paintCost_ = 0;
};

}  // namespace zt
