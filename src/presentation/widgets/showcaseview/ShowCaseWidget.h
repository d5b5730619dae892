#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace zt {

class Clock;
class Showcase;

// Raised when a view asks for the tour and no ShowCaseWidget stands above it.
class ShowCaseContextError : public std::logic_error {
public:
    ShowCaseContextError() : std::logic_error("Please provide ShowCaseView context") {}
};

// The root of a guided tour: it wraps the views the tour covers and runs the tour, an ordered
// list of step keys and the index of the current step. Each change of the active step is
// signalled to the steps below.
class ShowCaseWidget : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(QWidget* context)>;

    // The builder makes the view inside the tour's scope; the clock times the taps' delay.
    explicit ShowCaseWidget(const Builder& builder, std::shared_ptr<Clock> clock = {}, QWidget* parent = nullptr);

    // The nearest tour at or above the view; ShowCaseContextError when there is none.
    static ShowCaseWidget& of(const QWidget* context);
    // The active step's key under the nearest tour (none without a tour or a running one).
    static std::optional<QString> activeTargetWidget(const QWidget* context);

    void startShowCase(const QStringList& keys);
    // Leaves the current step (its completion hook first) for the next; ends after the last.
    void next();
    // As next, only when the key is the active step's.
    void completed(const QString& key);
    // Ends the tour at once; no completion hook runs.
    void dismiss();

    bool isRunning() const { return keys_.has_value(); }
    std::optional<QString> activeKey() const;
    std::optional<int> currentIndex() const { return index_; }
    QWidget* content() const { return content_; }
    Clock& clock() const { return *clock_; }

    // The shown step of that key, or none.
    Showcase* findStep(const QString& key) const;
    // A step of that key whose target is on screen, or none.
    Showcase* findShownStep(const QString& key) const;
    void registerStep(Showcase* step);

signals:
    void activeKeyChanged();

private:
    std::optional<QStringList> keys_;
    std::optional<int> index_;
    quint64 generation_ = 0;
    std::shared_ptr<Clock> clock_;
    QWidget* content_ = nullptr;
    std::vector<QPointer<Showcase>> steps_;
};

}  // namespace zt
