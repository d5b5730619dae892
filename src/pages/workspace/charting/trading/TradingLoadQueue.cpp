/*
 * Serializes a panel's loads. request either marks a load pending or starts the run coroutine,
 * which keeps loading until no request arrived during the last load.
 */
#include "pages/workspace/charting/trading/TradingLoadQueue.h"

#include "core/async/Launch.h"
#include "core/log/LogService.h"

namespace zt {

TradingLoadQueue::TradingLoadQueue(Load load, QString label) : state_(std::make_shared<State>()) {
    state_->load = std::move(load);
    state_->label = std::move(label);
}

TradingLoadQueue::~TradingLoadQueue() {
    // A running load ends on its own; nothing starts after it.
    state_->closed = true;
    state_->pending = false;
}

void TradingLoadQueue::request() {
    if (state_->running) {
        state_->pending = true;
        return;
    }
    state_->running = true;
    // The coroutine holds its own reference to the shared State, so it can finish after the queue
    // is destroyed.
    launch(state_, run(state_), state_->label);
}

QCoro::Task<> TradingLoadQueue::run(std::shared_ptr<State> state) {
    do {
        state->pending = false;
        ++state->started;
        try {
            co_await state->load();
        } catch (const std::exception& error) {
            LogService::error(error, state->label);
        }
    } while (state->pending && !state->closed);
    state->running = false;
}

}  // namespace zt
