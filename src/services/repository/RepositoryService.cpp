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
    explicit StreamSink(std::shared_ptr<BroadcastStream<RepositoryEvent>> stream) : stream_(std::move(stream)) {}
    void post(RepositoryEvent event) override { stream_->post(std::move(event)); }

private:
    std::shared_ptr<BroadcastStream<RepositoryEvent>> stream_;
};

bool hasSectionOfType(const PageContext& page, const QString& type) {
    for (const auto& section : page.sectionsContexts)
        if (section->type == type) return true;
    return false;
}

}  // namespace

RepositoryService::RepositoryService(Dependencies dependencies)
    : deps_(std::move(dependencies)),
      environment_{deps_.local, deps_.remote, deps_.version},
      stream_(std::make_shared<BroadcastStream<RepositoryEvent>>()),
      sink_(std::make_shared<StreamSink>(stream_)) {
    // The per-user folder is the folder of the account whose documents this service holds.
    deps_.local.setUserIdSource(this);
    storages_ = makeStorages();
}

RepositoryService::~RepositoryService() { deps_.local.setUserIdSource(nullptr); }

std::vector<std::unique_ptr<RepositoryStorage>> RepositoryService::makeStorages() const {
    const UserContextEnvironment environment = userContextEnvironment();
    UserContextRepositoryStorage::Hooks hooks{
        [environment, indicators = deps_.indicators] { return createUserContext(environment, indicators); },
        environment, deps_.isDarkTheme, deps_.setDarkTheme};
    std::vector<std::unique_ptr<RepositoryStorage>> storages;
    storages.push_back(std::make_unique<UserContextRepositoryStorage>(environment_, std::move(hooks)));
    storages.push_back(std::make_unique<UserTradingContextRepositoryStorage>(environment_));
    return storages;
}

UserContextEnvironment RepositoryService::userContextEnvironment() const {
    return UserContextEnvironment{deps_.instruments, sink_, deps_.drawingCommands};
}

std::optional<QString> RepositoryService::getUserId() const {
    return deps_.remote ? deps_.remote->signedInUserId() : std::nullopt;
}

UserContext& RepositoryService::userContext() const {
    return *getStorage<UserContext>(QString::fromLatin1(UserContextRepositoryStorage::documentName)).value();
}

UserTradingContext& RepositoryService::userTradingContext() const {
    return *getStorage<UserTradingContext>(QString::fromLatin1(UserTradingContextRepositoryStorage::documentName))
                .value();
}

QCoro::Task<void> RepositoryService::initialize() {
    auto guard = co_await mutex_.lock();
    for (const auto& storage : storages_) co_await storage->load();
    ensureValidSectionContexts(userContext(), userContextEnvironment());
}

QCoro::Task<void> RepositoryService::save() {
    auto guard = co_await mutex_.lock();
    for (const auto& storage : storages_) co_await storage->save();
}

QCoro::Task<void> RepositoryService::saveLocal() {
    auto guard = co_await mutex_.lock();
    for (const auto& storage : storages_) storage->saveLocal();
}

QCoro::Task<void> RepositoryService::resetAllContexts() {
    auto guard = co_await mutex_.lock();
    std::vector<std::unique_ptr<RepositoryStorage>> fresh = makeStorages();
    for (size_t i = 0; i < storages_.size(); ++i) {
        deps_.local.backupObject(storages_[i]->fileName());
        storages_[i]->deleteLocal();
        fresh[i]->replaces(*storages_[i]);
    }
    storages_ = std::move(fresh);
    try {
        for (const auto& storage : storages_) co_await storage->save();
    } catch (const std::exception& e) {
        // The defaults are in memory and the local files are gone in any case.
        LogService::error(e);
    }
}

void RepositoryService::onReady() { stream_->post(RepositoryEvent(RepositoryEventType::loaded)); }

UserContextPtr RepositoryService::createUserContext(const UserContextEnvironment& environment,
                                                    IndicatorsService* indicators) {
    auto context = std::make_shared<UserContext>();
    auto page = std::make_shared<ChartPageContext>();
    context->pagesContexts.push_back(page);

    auto charting = std::make_shared<ChartingSectionContext>(environment.events);
    page->sectionsContexts.push_back(charting);
    charting->reset();
    charting->setCurrentChartingViewId(QString());

    auto chart = ChartingContext::createWithPricePane(environment.events);
    auto view = std::make_shared<ChartingView>(environment.events);
    charting->chartingViews.push_back(view);
    view->appendChartingContext(chart);
    view->setCurrentChartingContextIndex(0);

    // The built-in volume indicator, in a pane of its own below the prices.
    static_assert(std::string_view(volumeIndicatorKey) == IndicatorVolume::indicatorKey);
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
