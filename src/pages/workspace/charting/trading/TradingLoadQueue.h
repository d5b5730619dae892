#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace zt {

// Runs a panel's load one at a time: a request while a load runs leaves one pending load, which
// starts when the running one ends, so any number of requests during a load cost one more
// load. A failed load is logged under the label and the pending one still runs.
class TradingLoadQueue {
public:
    using Load = std::function<QCoro::Task<>()>;

    TradingLoadQueue(Load load, QString label);
    ~TradingLoadQueue();
    TradingLoadQueue(const TradingLoadQueue&) = delete;
    TradingLoadQueue& operator=(const TradingLoadQueue&) = delete;

    void request();
    bool isRunning() const { return state_->running; }
    bool hasPending() const { return state_->pending; }
    // The loads started so far.
    int started() const { return state_->started; }

private:
    struct State {
        Load load;
        QString label;
        bool running = false;
        bool pending = false;
        bool closed = false;
        int started = 0;
    };
    static QCoro::Task<> run(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
};

}  // namespace zt
