/*
 * Runs the seven-step features tour on a ShowCaseWidget. build() wraps each target view in a
 * Showcase keyed by the step's key, together with its card. start() hands every key to the tour
 * root above a view and follows that root's active-key changes. After each change, two deferred
 * turns pass before the active step is checked. A step that is not on screen is skipped, and if it
 * has no view at all, its preparation runs first. Leaving certain steps selects the docking tab of
 * the next step's panel in the charting section.
 */
#include "pages/onboarding/FeaturesTourService.h"

#include <QTimer>
#include <array>

#include "core/log/LogService.h"
#include "core/system/Uuid.h"
#include "models/user_context/ChartingSectionContext.h"
#include "pages/onboarding/FeaturesTourCard.h"
#include "presentation/widgets/docking/DockingLayoutHolder.h"
#include "presentation/widgets/showcaseview/ShowCaseWidget.h"
#include "presentation/widgets/showcaseview/Showcase.h"

namespace zt {

namespace {

// The card of each step: its texts and where it stands beside its target.
struct FeaturesTourStepCard {
    TextId title;
    TextId text;
    TooltipPosition position;
};

const std::array<FeaturesTourStepCard, 7>& featuresTourCards() {
    // Ordered as the steps: build() reads entry n for the step whose value is n.
    static const std::array<FeaturesTourStepCard, 7> cards = {{
        {TextId::tourConnectUserTitle, TextId::tourConnectUserText, TooltipPosition::bottom},
        {TextId::tourAddTickerTitle, TextId::tourAddTickerText, TooltipPosition::bottom},
        {TextId::tourConnectBrokerTitle, TextId::tourConnectBrokerText, TooltipPosition::top},
        {TextId::tourToolingTitle, TextId::tourToolingText, TooltipPosition::top_right},
        {TextId::tourCreateOrderTitle, TextId::tourCreateOrderText, TooltipPosition::bottom},
        {TextId::tourJournalTitle, TextId::tourJournalText, TooltipPosition::bottom},
        {TextId::tourIndicatorsTitle, TextId::tourIndicatorsText, TooltipPosition::top},
    }};
    return cards;
}

// The panel ids the preparations bring forward.
constexpr const char* watchListItemId = "watch_list";
constexpr const char* brokersItemId = "brokers";
constexpr const char* indicatorsItemId = "indicators";

// The tour above a card's target, if any.
ShowCaseWidget* featuresTourRootOf(const QWidget* target) {
    if (!target) return nullptr;
    try {
        return &ShowCaseWidget::of(target);
    } catch (const ShowCaseContextError& error) {
        LogService::error(error, QStringLiteral("Features tour"));
        return nullptr;
    }
}

}  // namespace

FeaturesTourService::FeaturesTourService(ChartingSectionSource chartingSection)
    : chartingSection_(std::move(chartingSection)), context_(std::make_unique<QObject>()) {
    // Each key is the step's enum name, a hyphen and a fresh v4 UUID, one per step in the order
    // values() lists them; keyOf() relies on that order matching the steps' integer values.
    for (FeaturesTourServiceStep step : enumInfoOf<FeaturesTourServiceStep>().values())
        keys_.append(QString::fromStdString(enumName(step)) + QLatin1Char('-') + Uuid::v4());
}

FeaturesTourService::~FeaturesTourService() = default;

QString FeaturesTourService::keyOf(FeaturesTourServiceStep step) const { return keys_.at(static_cast<int>(step)); }

QString FeaturesTourService::picturePath(FeaturesTourServiceStep step) {
    return QStringLiteral(":/assets/features/%1.svg").arg(QString::fromStdString(enumName(step)));
}

void FeaturesTourService::start(const QWidget* context) {
    ShowCaseWidget& root = ShowCaseWidget::of(context);
    // A new root replaces the old one: its connections to context_ are cut first, so only one root
    // drives the checks. Starting again on the same root adds no second connection.
    if (root_ != &root) {
        if (root_) QObject::disconnect(root_, nullptr, context_.get(), nullptr);
        root_ = &root;
        QObject::connect(&root, &ShowCaseWidget::activeKeyChanged, context_.get(), [this] { scheduleVisibilityCheck(); });
    }
    root.startShowCase(keys_);
}

QWidget* FeaturesTourService::build(FeaturesTourServiceStep step, QWidget* view) {
    const int index = static_cast<int>(step);
    // at() throws for a step outside the seven cards.
    const FeaturesTourStepCard& card = featuresTourCards().at(static_cast<size_t>(index));
    FeaturesTourCardContent content;
    // Steps count from 1: charting_tooling, value 3, is card 4 of 7.
    content.number = index + 1;
    content.count = static_cast<int>(featuresTourCards().size());
    content.title = card.title;
    content.text = card.text;
    content.picture = picturePath(step);
    // The card's controls act on the tour above the target, found when they are tapped.
    QPointer<QWidget> anchor(view);
    // Guarded anchor: once the view is destroyed, a tap finds no root and does nothing.
    auto onNext = [anchor] {
        if (ShowCaseWidget* root = featuresTourRootOf(anchor)) root->next();
    };
    auto onClose = [anchor] {
        if (ShowCaseWidget* root = featuresTourRootOf(anchor)) root->dismiss();
    };
    ShowcaseOptions options;
    options.key = keyOf(step);
    options.child = view;
    options.width = cardWidth;
    options.height = cardHeight;
    options.tooltipPosition = card.position;
    options.content = new FeaturesTourCard(std::move(content), view, onNext, onClose);
    // The preparation runs as the step completes.
    options.onComplete = preparationOf(step);
    return new Showcase(std::move(options));
}

std::function<void()> FeaturesTourService::preparationOf(FeaturesTourServiceStep step) {
    switch (step) {
        // Leaving a step prepares the next one. connect_user brings the watch list forward for the
        // ticker step, charting_add_ticker brings the brokers forward for the broker step, and
        // journal_access brings the indicators forward for the last step.
        case FeaturesTourServiceStep::connect_user: return [this] { onPrepareChartingAddTicker(); };
        case FeaturesTourServiceStep::charting_add_ticker: return [this] { onPrepareChartingConnectBroker(); };
        case FeaturesTourServiceStep::journal_access: return [this] { onPrepareIndicators(); };
        default: return {};
    }
}

void FeaturesTourService::onPrepareChartingAddTicker() { selectDockingTabOf(QLatin1String(watchListItemId)); }

void FeaturesTourService::onPrepareChartingConnectBroker() { selectDockingTabOf(QLatin1String(brokersItemId)); }

void FeaturesTourService::onPrepareIndicators() { selectDockingTabOf(QLatin1String(indicatorsItemId)); }

DockingController* FeaturesTourService::dockingController() const {
    // No source, no section, or a layout that isn't a DockingLayoutHolder gives no controller, and
    // the tab selection is skipped.
    const auto section = chartingSection_ ? chartingSection_() : nullptr;
    if (!section) return nullptr;
    const auto holder = std::dynamic_pointer_cast<DockingLayoutHolder>(section->dockingLayout.layoutParser());
    return holder ? &holder->controller() : nullptr;
}

void FeaturesTourService::selectDockingTabOf(const QString& itemId) {
    DockingController* controller = dockingController();
    if (!controller) return;
    const DockingId id(itemId);
    const DockingTabsPtr tabs = controller->findDockingTabsWithItem(id);
    if (!tabs) return;
    const std::optional<int> index = tabs->indexOfItem(id);
    if (!index) return;
    // A failed selection is logged and the tour goes on.
    try {
        controller->selectDockingTabs(tabs, *index);
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("Features tour: unable to bring ") + itemId + QStringLiteral(" forward"));
    }
}

void FeaturesTourService::scheduleVisibilityCheck() {
    // Nothing to check before a root is set, or while it has no current step.
    if (!root_ || !root_->currentIndex()) return;
    const int index = *root_->currentIndex();
    // A tab brought forward is drawn on the next turns of the event loop: look after them.
    QTimer::singleShot(0, context_.get(), [this, index] {
        QTimer::singleShot(0, context_.get(), [this, index] { skipIfNotShown(index); });
    });
}

void FeaturesTourService::skipIfNotShown(int index) {
    // A step reached in the meantime, or a lost root, makes this check stale.
    if (!root_ || root_->currentIndex() != index) return;
    const std::optional<QString> key = root_->activeKey();
    if (!key || root_->findShownStep(*key)) return;
    // A step with no view at all still prepares the next one.
    if (!root_->findStep(*key)) {
        const int step = static_cast<int>(keys_.indexOf(*key));
        if (step >= 0) {
            if (const std::function<void()> prepare = preparationOf(static_cast<FeaturesTourServiceStep>(step)))
                prepare();
        }
    }
    // Reached when the active step's view isn't shown, whether or not one exists.
    root_->next();
}

}  // namespace zt
