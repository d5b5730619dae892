#pragma once

#include "core/http/HttpClient.h"
#include "core/http/HttpHealthReporter.h"
#include "support/AsyncTestSupport.h"
#include "support/FakeClock.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>
#include <deque>

namespace zt::test {

// Counts the reports a client makes.
struct RecordingReporter final : HttpHealthReporter {
    int connection = 0, communication = 0, slow = 0, retry = 0, unreachable = 0, reached = 0;
    void reportHttpConnectionError() override { ++connection; }
    void reportHttpUnreachable(const QUrl& url) override {
        ++unreachable;
        HttpHealthReporter::reportHttpUnreachable(url);
    }
    void reportHttpReached(const QUrl&) override { ++reached; }
    void reportHttpCommunicationError() override { ++communication; }
    void reportHttpSlowQueries() override { ++slow; }
    void reportHttpRetry() override { ++retry; }
};

// An inner client that answers from a script of steps without touching the network.
class ScriptedHttpClient final : public HttpClient {
public:
    using Step = std::function<HttpResponse(const HttpRequest&)>;
    std::deque<Step> steps;
    QList<HttpRequest> sent;

    QCoro::Task<HttpResponse> send(HttpRequest request) override {
        sent.append(request);
        if (steps.empty()) co_return HttpResponse{200, {}, "ok"};
        Step step = std::move(steps.front());
        steps.pop_front();
        co_return step(request);
    }
    template <typename Error>
    void failWith(int times, const QString& text = "failed") {
        for (int i = 0; i < times; ++i) steps.push_back([text](const HttpRequest&) -> HttpResponse { throw Error(text); });
    }
};

// Runs the task to its end, moving the clock to the end of each wait the client starts.
template <typename T>
void driveWithClock(FakeClock& clock, TaskOutcome<T>& outcome) {
    while (!outcome.done) {
        ASSERT_TRUE(pumpUntil([&] { return outcome.done || clock.hasPendingSleep(); }))
            << "the request neither ended nor started waiting";
        if (!outcome.done) clock.advanceToNextSleep();
    }
}

// The waits a tracer recorded, as their duration texts ("0:00:02.000000").
inline QStringList tracedWaits(const QStringList& lines) {
    static const QRegularExpression pattern("Retrying in (\\S+) seconds - ");
    QStringList waits;
    for (const auto& line : lines) {
        auto match = pattern.match(line);
        if (match.hasMatch()) waits.append(match.captured(1));
    }
    return waits;
}

inline bool traced(const QStringList& lines, const QString& text) {
    for (const auto& line : lines)
        if (line.endsWith(text)) return true;
    return false;
}

}  // namespace zt::test
