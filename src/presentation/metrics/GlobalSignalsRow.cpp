/*
 * Shows a spinner at once, then starts a coroutine that asks the provider for the global signals.
 * If the row still exists when the answer comes, the coroutine replaces the spinner with an error
 * line, a no-data text or a horizontal strip of signal cards. content_ holds whichever of these is
 * current, and cards and messageText read from it.
 */
#include "presentation/metrics/GlobalSignalsRow.h"

#include <QHBoxLayout>
#include <QScrollArea>

#include "core/async/Cancellation.h"
#include "core/async/Launch.h"
#include "presentation/widgets/ExtendedProgressIndicator.h"
#include "presentation/widgets/TextView.h"
#include "presentation/metrics/GlobalSignalCard.h"
#include "presentation/metrics/MetricsLoad.h"
#include "presentation/metrics/MetricsViewParts.h"
#include "presentation/metrics/MetricsViewTexts.h"

namespace zt {

GlobalSignalsRow::GlobalSignalsRow(MetricsProvider& provider, Ticker ticker, InstrumentTimeframe timeframe,
                                   std::vector<GroupCard> groups, QWidget* parent)
    : ThemedWidget(parent), groups_(std::move(groups)), closed_(std::make_shared<Cancellation>()) {
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    showMessage(new ExtendedProgressIndicator(20));
    // The coroutine gets a QPointer and its own share of the cancellation token, not a raw this,
    // since it can resume after the row is deleted.
    launch(this, load(QPointer<GlobalSignalsRow>(this), provider, std::move(ticker), timeframe, closed_),
           QStringLiteral("Loading the global signalList"));
}

// The same token is handed to the provider's request and checked by the coroutine when it resumes.
GlobalSignalsRow::~GlobalSignalsRow() { closed_->cancel(); }

QCoro::Task<> GlobalSignalsRow::load(QPointer<GlobalSignalsRow> self, MetricsProvider& provider, Ticker ticker,
                                     InstrumentTimeframe timeframe, std::shared_ptr<Cancellation> closed) {
    SharedMetricList<GlobalSignal> signalList;
    QString error;
    bool failed = false;
    // A thrown error becomes text; the widget is not touched until after the liveness check below.
    try {
        signalList = co_await provider.getGlobalSignals(ticker, timeframe, closed);
    } catch (const std::exception& e) {
        failed = true;
        error = metricsErrorText(e);
    }
    if (!self || closed->isCancelled()) co_return;  // the row was rebuilt or closed meanwhile
    self->waiting_ = false;
    if (failed) {
        auto* line = new QWidget();
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(new TextView(MetricsViewTexts::errorPrefix, TextView::panelNormal()));
        row->addWidget(new TextView(error, TextView::panelNormal()));
        self->showMessage(line);
    } else if (!signalList || signalList->empty()) {
        self->showMessage(new TextView(MetricsViewTexts::noData, TextView::panelNormal()));
    } else {
        self->showSignals(*signalList);
    }
}

void GlobalSignalsRow::showMessage(QWidget* message) {
    // deleteLater removes the spinner or the previous message once control returns to the event
    // loop.
    if (content_) content_->deleteLater();
    content_ = message;
    content_->setObjectName(QStringLiteral("globalSignalsMessage"));
    layout_->addWidget(content_, 0, Qt::AlignCenter);
}

void GlobalSignalsRow::showSignals(const std::vector<GlobalSignal>& signalList) {
    std::optional<GlobalSignal> main;
    std::vector<GlobalSignal> others;
    for (const GlobalSignal& signal : signalList) {
        // Found by id, so signals computed in another language still have their overview.
        if (!main && signal.id() == QLatin1String(generalSignalId)) {
            // Only the first match becomes the main signal; a repeated id goes onto the radar with
            // the others.
            main = signal;
        } else {
            others.push_back(signal);
        }
    }
    if (content_) content_->deleteLater();
    auto* strip = new QWidget();
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    // Without a main signal there is no overview card, only the group cards; any card given fewer
    // than three signals hides itself.
    if (main) row->addWidget(new GlobalSignalCard(MetricsViewTexts::globalSignalOverview, *main, std::move(others)));
    for (GroupCard& group : groups_) row->addWidget(new GlobalSignalCard(group.title, group.main, group.signalList));
    row->addStretch(1);
    QScrollArea* scroll = makeMetricsScrollArea(strip, Qt::Horizontal);
    // The fixed height keeps the strip at one card's height plus 14 px, whatever the layout
    // offers.
    scroll->setFixedHeight(GlobalSignalCard::cardHeight + 14);
    content_ = scroll;
    layout_->addWidget(content_);
}

std::vector<GlobalSignalCard*> GlobalSignalsRow::cards() const {
    std::vector<GlobalSignalCard*> out;
    if (!content_) return out;
    for (GlobalSignalCard* card : content_->findChildren<GlobalSignalCard*>())
        if (!card->isEmpty()) out.push_back(card);
    return out;
}

QString GlobalSignalsRow::messageText() const {
    if (!content_) return {};
    QString out;
    // A single TextView message returns its own text; the error line returns its prefix and
    // message joined, "Error: " followed by the error.
    if (auto* text = qobject_cast<TextView*>(content_)) return text->text();
    for (TextView* text : content_->findChildren<TextView*>()) out += text->text();
    return out;
}

}  // namespace zt
