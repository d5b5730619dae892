/*
 * Owns the persisted documents through a shared State that holds the dependencies, the event
 * stream and its sink, the two storages and an async mutex. Each public operation forwards to a
 * static Ops coroutine that takes its own shared_ptr to the State and locks the mutex first. As a
 * result, loads, saves and resets run one after another and keep running on the State even if the
 * service is destroyed. The State also serves as the local storage's user-id source, answering
 * with the remote's signed-in user. createUserContext builds the default workspace, and
 * ensureValidSectionContexts repairs a loaded one.
 */
#include "services/repository/RepositoryService.h"

#include <string_view>

#include "core/log/LogService.h"
#include "models/user_context/ChartingSectionContext.h"
#include "models/user_context/JournalSectionContext.h"
#include "models/user_context/MetricsSectionContext.h"
#include "services/indicators/IndicatorsService.h"
#include "services/local_storage/LocalStorageService.h"
#include "services/repository/RepositoryRemoteStorage.h"
#include "services/repository/UserContextRepositoryStorage.h"
#include "services/repository/UserTradingContextRepositoryStorage.h"

namespace zt {

namespace {

// Posts the workspace objects' events on the repository's stream.
class StreamSink final : public RepositoryEventSink {
public:
    // Shares ownership of the stream, so workspace objects that hold the sink keep posting onto it
    // even after the State goes.
    explicit StreamSink(std::shared_ptr<BroadcastStream<RepositoryEvent>> stream) : stream_(std::move(stream)) {}
    void post(RepositoryEvent event) override { stream_->post(std::move(event)); }

private:
    std::shared_ptr<BroadcastStream<RepositoryEvent>> stream_;
};

// Matches on the section's type string only; the first match ends the search.
bool hasSectionOfType(const PageContext& page, const QString& type) {
    for (const auto& section : page.sectionsContexts)
        if (section->type == type) return true;
    return false;
}

}  // namespace

struct RepositoryService::State final : UserIdSource {
    Dependencies deps;
    RepositoryEnvironment environment;
    std::shared_ptr<BroadcastStream<RepositoryEvent>> stream;
    RepositoryEventSinkPtr sink;
    std::vector<std::unique_ptr<RepositoryStorage>> storages;
    AsyncMutex mutex;

    explicit State(Dependencies dependencies)
        : deps(std::move(dependencies)),
          environment{deps.local, deps.remote, deps.version},
          stream(std::make_shared<BroadcastStream<RepositoryEvent>>()),
          sink(std::make_shared<StreamSink>(stream)) {
        // The per-user folder is the folder of the account whose documents this state holds.
        deps.local.setUserIdSource(this);
    }
    // Unregisters only while still registered, so a newer State that has since taken over the
    // local storage is left in place.
    ~State() override {
        if (deps.local.userIdSource() == this) deps.local.setUserIdSource(nullptr);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    std::optional<QString> getUserId() const override {
        // With no remote storage there is never a signed-in user.
        return deps.remote ? deps.remote->signedInUserId() : std::nullopt;
    }
    UserContextEnvironment userContextEnvironment() const {
        return UserContextEnvironment{deps.instruments, sink, deps.drawingCommands};
    }
    // Throws when no storage is a UserContextRepositoryStorage; makeStorages always adds one, and
    // Ops::initialize relies on that.
    UserContext& userContext() const {
        for (const auto& storage : storages)
            if (auto* typed = dynamic_cast<UserContextRepositoryStorage*>(storage.get())) return *typed->value();
        throw std::logic_error("The repository has no user context");
    }
    // Builds a fresh storage pair, user context first and trading context second. resetAllContexts
    // pairs old and new storages by index, so both lists must come from this function in the same
    // order. The factory captures the environment and indicators by value, so each fall back to
    // default builds a new workspace.
    std::vector<std::unique_ptr<RepositoryStorage>> makeStorages() const {
        const UserContextEnvironment environment = userContextEnvironment();
        UserContextRepositoryStorage::Hooks hooks{
            [environment, indicators = deps.indicators] { return createUserContext(environment, indicators); },
            environment, deps.isDarkTheme, deps.setDarkTheme};
        std::vector<std::unique_ptr<RepositoryStorage>> made;
        made.push_back(std::make_unique<UserContextRepositoryStorage>(this->environment, std::move(hooks)));
        made.push_back(std::make_unique<UserTradingContextRepositoryStorage>(this->environment));
        return made;
    }
};

// The operations, each holding the state it works on for as long as it runs.
struct RepositoryService::Ops {
    static QCoro::Task<void> initialize(std::shared_ptr<State> state) {
        // Loads one storage after another under the lock; a workspace with no chart page makes
        // ensureValidSectionContexts throw out of this task.
        auto guard = co_await state->mutex.lock();
        for (const auto& storage : state->storages) co_await storage->load();
        ensureValidSectionContexts(state->userContext(), state->userContextEnvironment());
    }

    static QCoro::Task<void> save(std::shared_ptr<State> state) {
        auto guard = co_await state->mutex.lock();
        for (const auto& storage : state->storages) co_await storage->save();
    }

    static QCoro::Task<void> saveLocal(std::shared_ptr<State> state) {
        auto guard = co_await state->mutex.lock();
        // saveLocal itself is synchronous, but taking the lock keeps it from writing between the
        // steps of a load or reset in flight.
        for (const auto& storage : state->storages) storage->saveLocal();
    }

    static QCoro::Task<void> resetAllContexts(std::shared_ptr<State> state) {
        auto guard = co_await state->mutex.lock();
        std::vector<std::unique_ptr<RepositoryStorage>> fresh = state->makeStorages();
        // For each old storage, keeps a backup of its file and deletes it. Its replacement then
        // takes over the remote-verified flag, but only when the old storage belonged to the
        // current account.
        for (size_t i = 0; i < state->storages.size(); ++i) {
            state->deps.local.backupObject(state->storages[i]->fileName());
            state->storages[i]->deleteLocal();
            fresh[i]->replaces(*state->storages[i]);
        }
        state->storages = std::move(fresh);
        try {
            for (const auto& storage : state->storages) co_await storage->save();
        } catch (const std::exception& e) {
            // The defaults are in memory and the local files are gone in any case.
            LogService::error(e);
        }
    }
};

RepositoryService::RepositoryService(Dependencies dependencies)
    : state_(std::make_shared<State>(std::move(dependencies))) {
    // Made after the State exists, because the storages bind to its environment and sink.
    state_->storages = state_->makeStorages();
}

RepositoryService::~RepositoryService() = default;

const std::vector<std::unique_ptr<RepositoryStorage>>& RepositoryService::storages() const { return state_->storages; }

BroadcastStream<RepositoryEvent>& RepositoryService::events() { return *state_->stream; }

const RepositoryEventSinkPtr& RepositoryService::eventSink() const { return state_->sink; }

UserContextEnvironment RepositoryService::userContextEnvironment() const { return state_->userContextEnvironment(); }

std::optional<QString> RepositoryService::getUserId() const { return state_->getUserId(); }

UserContext& RepositoryService::userContext() const {
    // Looks the storage up by document name through getStorage, which throws std::invalid_argument
    // when it is missing or holds another type.
    return *getStorage<UserContext>(QString::fromLatin1(UserContextRepositoryStorage::documentName)).value();
}

UserTradingContext& RepositoryService::userTradingContext() const {
    return *getStorage<UserTradingContext>(QString::fromLatin1(UserTradingContextRepositoryStorage::documentName))
                .value();
}

QCoro::Task<void> RepositoryService::initialize() { return Ops::initialize(state_); }

QCoro::Task<void> RepositoryService::save() { return Ops::save(state_); }

QCoro::Task<void> RepositoryService::saveLocal() { return Ops::saveLocal(state_); }

QCoro::Task<void> RepositoryService::resetAllContexts() { return Ops::resetAllContexts(state_); }

void RepositoryService::onReady() { state_->stream->post(RepositoryEvent(RepositoryEventType::loaded)); }

UserContextPtr RepositoryService::createUserContext(const UserContextEnvironment& environment,
                                                    IndicatorsService* indicators) {
    auto context = std::make_shared<UserContext>();
    auto page = std::make_shared<ChartPageContext>();
    context->pagesContexts.push_back(page);

    auto charting = std::make_shared<ChartingSectionContext>(environment.events);
    page->sectionsContexts.push_back(charting);
    // The section starts from its reset state with an empty current view id before its single view
    // is added.
    charting->reset();
    charting->setCurrentChartingViewId(QString());

    auto chart = ChartingContext::createWithPricePane(environment.events);
    auto view = std::make_shared<ChartingView>(environment.events);
    charting->chartingViews.push_back(view);
    view->appendChartingContext(chart);
    // The new view shows its only chart, at index 0.
    view->setCurrentChartingContextIndex(0);

    // The built-in volume indicator, in a pane of its own below the prices.
    static_assert(std::string_view(volumeIndicatorKey) == IndicatorVolume::indicatorKey);
    // With no IndicatorsService the default chart keeps only its price pane.
    if (indicators)
        indicators->addContext(*chart,
                               std::make_shared<IndicatorContext>(
                                   QString::fromLatin1(IndicatorVolume::indicatorKey),
                                   QString::fromLatin1(BuiltInIndicator::builtInAuthor),
                                   QString::fromLatin1(IndicatorVolume::indicatorName),
                                   QString::fromLatin1(BuiltInIndicator::builtInVersion)),
                               true);

    page->sectionsContexts.push_back(std::make_shared<JournalSectionContext>());
    page->sectionsContexts.push_back(std::make_shared<MetricsSectionContext>());
    return context;
}

void RepositoryService::ensureValidSectionContexts(UserContext& context, const UserContextEnvironment& environment) {
    auto page = context.findPageContext<ChartPageContext>();
    if (!page) throw std::runtime_error("The workspace has no chart page");
    // Missing sections are appended after the existing ones in the order charting, journal,
    // metrics; a section already present is left as loaded.
    if (!hasSectionOfType(*page, QStringLiteral("charting_section"))) {
        auto charting = std::make_shared<ChartingSectionContext>(environment.events);
        // A first view, so that the section is shown and its document stays usable.
        charting->currentChartingView();
        page->sectionsContexts.push_back(charting);
    }
    if (!hasSectionOfType(*page, QStringLiteral("journal_section")))
        page->sectionsContexts.push_back(std::make_shared<JournalSectionContext>());
    if (!hasSectionOfType(*page, QStringLiteral("metrics_section")))
        page->sectionsContexts.push_back(std::make_shared<MetricsSectionContext>());
}

}  // namespace zt
