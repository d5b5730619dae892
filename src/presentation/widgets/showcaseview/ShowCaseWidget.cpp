/*
 * Runs a guided tour over the wrapped content: a list of step keys and the index of the active
 * one, both empty while no tour runs. Steps register themselves, find this root through of, and
 * follow activeKeyChanged to show or hide their overlays. Every change of tour state bumps a
 * generation counter. With it, next can tell that a step's completion hook started, ended or moved
 * the tour while it ran.
 */
#include "presentation/widgets/showcaseview/ShowCaseWidget.h"

#include "core/system/Clock.h"
#include "presentation/widgets/showcaseview/Showcase.h"

#include <QVBoxLayout>

namespace zt {

ShowCaseWidget::ShowCaseWidget(const Builder& builder, std::shared_ptr<Clock> clock, QWidget* parent)
    : QWidget(parent), clock_(clock ? std::move(clock) : Clock::system()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The builder gets this widget as its context, so what it builds can reach the tour.
    if (builder) content_ = builder(this);
    if (content_) layout->addWidget(content_);
}

ShowCaseWidget& ShowCaseWidget::of(const QWidget* context) {
    // Walks up from the view itself through its parents; the first ShowCaseWidget met is the
    // nearest tour.
    for (const QWidget* w = context; w; w = w->parentWidget())
        if (auto* root = qobject_cast<ShowCaseWidget*>(const_cast<QWidget*>(w))) return *root;
    throw ShowCaseContextError();
}

std::optional<QString> ShowCaseWidget::activeTargetWidget(const QWidget* context) { return of(context).activeKey(); }

std::optional<QString> ShowCaseWidget::activeKey() const {
    if (!keys_ || !index_) return std::nullopt;
    return keys_->value(*index_);
}

void ShowCaseWidget::startShowCase(const QStringList& keys) {
    ++generation_;
    keys_ = keys;
    index_ = 0;
    // An empty list starts no tour and clears both keys and index, yet the change is still
    // signalled.
    if (keys.isEmpty()) {
        keys_.reset();
        index_.reset();
    }
    emit activeKeyChanged();
}

void ShowCaseWidget::next() {
    if (!keys_ || !index_) return;
    // Saved before the hook runs; any start, dismiss or next inside the hook bumps the counter.
    const quint64 generation = generation_;
    if (Showcase* step = findStep(keys_->value(*index_))) step->runOnComplete();
    // The hook may have ended or restarted the tour.
    if (generation != generation_ || !keys_) return;
    ++*index_;
    // Example: with three keys, leaving index 2 makes it 3, which ends the tour and clears both.
    if (*index_ >= keys_->size()) {
        keys_.reset();
        index_.reset();
    }
    ++generation_;
    emit activeKeyChanged();
}

void ShowCaseWidget::completed(const QString& key) {
    if (activeKey() == key) next();
}

void ShowCaseWidget::dismiss() {
    ++generation_;
    keys_.reset();
    index_.reset();
    emit activeKeyChanged();
}

Showcase* ShowCaseWidget::findStep(const QString& key) const {
    for (const QPointer<Showcase>& step : steps_)
        if (step && step->key() == key) return step;
    return nullptr;
}

Showcase* ShowCaseWidget::findShownStep(const QString& key) const {
    for (const QPointer<Showcase>& step : steps_)
        if (step && step->key() == key && step->isTargetShown()) return step;
    return nullptr;
}

void ShowCaseWidget::registerStep(Showcase* step) {
    // Steps destroyed since the last registration are dropped first, so the list keeps no dead
    // pointers.
    std::erase_if(steps_, [](const QPointer<Showcase>& s) { return s.isNull(); });
    steps_.emplace_back(step);
}

}  // namespace zt
