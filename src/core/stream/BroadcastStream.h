#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/log/LogService.h"

namespace zt {

// The handle of one listener of a BroadcastStream. Cancelling it (or destroying it) stops
// deliveries, including those already on their way; it is safe after the stream is gone.
// An owner of the stream may attach a hook that runs once, right after the cancellation
// (a hub uses it to close a channel its last listener left).
class [[nodiscard]] StreamSubscription {
public:
    StreamSubscription() = default;
    explicit StreamSubscription(std::shared_ptr<bool> active) : active_(std::move(active)) {}
    StreamSubscription(const StreamSubscription&) = delete;
    StreamSubscription& operator=(const StreamSubscription&) = delete;
    StreamSubscription(StreamSubscription&& other) noexcept
        : active_(std::move(other.active_)), onCancel_(std::exchange(other.onCancel_, nullptr)) {}
    StreamSubscription& operator=(StreamSubscription&& other) noexcept {
        if (this != &other) {
            cancel();
            active_ = std::move(other.active_);
            onCancel_ = std::exchange(other.onCancel_, nullptr);
        }
        return *this;
    }
    ~StreamSubscription() { cancel(); }

    void cancel() noexcept {
        if (active_) *active_ = false;
        active_.reset();
        if (auto hook = std::exchange(onCancel_, nullptr)) {
            try {
                hook();
            } catch (const std::exception& error) {
                LogService::error(error);
            } catch (...) {
            }
        }
    }
    bool isActive() const { return active_ && *active_; }
    // Runs hook once when this handle is cancelled or destroyed (never when it was moved from).
    void setOnCancel(std::function<void()> hook) { onCancel_ = std::move(hook); }

private:
    std::shared_ptr<bool> active_;
    std::function<void()> onCancel_;
};

// An asynchronous broadcast stream on the user-interface thread: post() returns at once and
// the event reaches the listeners subscribed at that moment later, from the event loop, in
// the order the events were posted. An event posted while no one listens is lost.
template <typename E>
class BroadcastStream {
public:
    using Callback = std::function<void(const E&)>;

    StreamSubscription listen(Callback callback) {
        auto listener = std::make_shared<Listener>(Listener{std::move(callback), std::make_shared<bool>(true)});
        listeners_.push_back(listener);
        return StreamSubscription(listener->active);
    }

    bool hasListeners() {
        prune();
        return !listeners_.empty();
    }

    void post(E event) {
        prune();
        if (listeners_.empty()) return;
        auto receivers = listeners_;  // listeners that subscribe later do not see this event
        auto shared = std::make_shared<const E>(std::move(event));
        QObject* loop = QCoreApplication::instance();
        if (!loop) return;
        QMetaObject::invokeMethod(
            loop, [receivers = std::move(receivers), shared] { deliver(receivers, *shared); },
            Qt::QueuedConnection);
    }

    // As post, but while an event sent this way waits for delivery a further one is dropped:
    // a burst of changes within one turn of the event loop reaches each listener once.
    void postCoalesced(E event) {
        if (*coalescedPending_) return;
        prune();
        if (listeners_.empty()) return;
        QObject* loop = QCoreApplication::instance();
        if (!loop) return;
        *coalescedPending_ = true;
        auto receivers = listeners_;
        auto shared = std::make_shared<const E>(std::move(event));
        QMetaObject::invokeMethod(
            loop,
            [receivers = std::move(receivers), shared, pending = coalescedPending_] {
                *pending = false;
                deliver(receivers, *shared);
            },
            Qt::QueuedConnection);
    }

    // Delivers to the current listeners now, in place of a post, for a caller that is on a turn
    // of the event loop of its own (a timer's callback) and in the middle of nothing a listener
    // may act on. An event sent through postCoalesced and not yet delivered still comes.
    void sendNow(const E& event) {
        prune();
        if (listeners_.empty()) return;
        auto receivers = listeners_;  // listeners that subscribe during the delivery do not see it
        deliver(receivers, event);
    }

private:
    struct Listener {
        Callback callback;
        std::shared_ptr<bool> active;
    };

    static void deliver(const std::vector<std::shared_ptr<Listener>>& receivers, const E& event) {
        for (const auto& listener : receivers) {
            if (!*listener->active) continue;
            try {
                listener->callback(event);
            } catch (const std::exception& error) {
                LogService::error(error);
            } catch (...) {
                LogService::error(QStringLiteral("Unknown error in a stream listener"));
            }
        }
    }

    void prune() {
        std::erase_if(listeners_, [](const auto& l) { return !*l->active; });
    }

    std::vector<std::shared_ptr<Listener>> listeners_;
    std::shared_ptr<bool> coalescedPending_ = std::make_shared<bool>(false);
};

}  // namespace zt
