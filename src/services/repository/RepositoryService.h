#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>
#include <vector>

#include "core/async/AsyncMutex.h"
#include "core/stream/BroadcastStream.h"
#include "models/trading_context/UserTradingContext.h"
#include "models/user_context/RepositoryEvent.h"
#include "models/user_context/UserContext.h"
#include "services/local_storage/UserIdSource.h"
#include "services/repository/RepositoryStorage.h"

namespace zt {

class DrawingCommandRegistry;
class IndicatorsService;
class InstrumentProvider;
class LocalStorageService;
class RepositoryRemoteStorage;

// The owner of the persisted documents: the user context (the workspace) and the user trading
// context, each loaded from the current account's local file or remote copy, saved locally and
// uploaded when changed. It also carries the stream of chart-state events.
//
// Loads, saves and resets run one at a time: one requested while another runs starts after it.
// Destroying the service while one runs is safe: it finishes on its own.
class RepositoryService final : public UserIdSource {
public:
    // The built-in volume indicator of the default workspace (IndicatorVolume's key).
    static constexpr const char* volumeIndicatorKey = "d30f416c-8ca3-4959-b6df-60dd86d97b7f";

    struct Dependencies {
        LocalStorageService& local;                  // its per-user folder follows getUserId
        RepositoryRemoteStorage* remote = nullptr;   // none: always signed out
        InstrumentProvider* instruments = nullptr;   // reads the instruments of the workspace
        QString version;                             // written into the documents
        std::function<bool()> isDarkTheme;           // the theme written into the workspace
        std::function<void(bool)> setDarkTheme;      // the theme read from it
        // The drawing classes the add-ins registered; none keeps every drawing as stored.
        const DrawingCommandRegistry* drawingCommands = nullptr;
        // Places the volume indicator on the default workspace's chart; none leaves it off.
        IndicatorsService* indicators = nullptr;
    };

    explicit RepositoryService(Dependencies dependencies);
    ~RepositoryService() override;
    RepositoryService(const RepositoryService&) = delete;
    RepositoryService& operator=(const RepositoryService&) = delete;

    // Loads every document of the current account, then makes sure the chart page has its
    // charting, journal and metrics sections.
    QCoro::Task<void> initialize();
    // Saves every document locally and uploads the changed ones.
    QCoro::Task<void> save();
    // Saves every document locally.
    QCoro::Task<void> saveLocal();
    // Backs up and deletes the local documents, then stores the default documents.
    QCoro::Task<void> resetAllContexts();
    // Posts "loaded".
    void onReady();

    // The storage of that name; std::invalid_argument when none has it or it holds another type.
    template <typename T>
    TypedRepositoryStorage<T>& getStorage(const QString& name) const {
        for (const auto& storage : storages()) {
            if (storage->name() != name) continue;
            if (auto* typed = dynamic_cast<TypedRepositoryStorage<T>*>(storage.get())) return *typed;
            throw std::invalid_argument("The storage " + name.toStdString() + " holds another document");
        }
        throw std::invalid_argument("No storage named " + name.toStdString());
    }
    const std::vector<std::unique_ptr<RepositoryStorage>>& storages() const;

    UserContext& userContext() const;
    UserTradingContext& userTradingContext() const;

    // The signed-in backend user's id; none when no account is held.
    std::optional<QString> getUserId() const override;

    BroadcastStream<RepositoryEvent>& events();
    // Where the workspace objects post their events (onto the stream above).
    const RepositoryEventSinkPtr& eventSink() const;
    UserContextEnvironment userContextEnvironment() const;

    // The default workspace: a chart page with a charting section (default bookmarks, one
    // empty watch list "Default", one view with one chart of no instrument on d1 with a price
    // pane and the volume indicator in its own pane), a journal section and a metrics section.
    static UserContextPtr createUserContext(const UserContextEnvironment& environment, IndicatorsService* indicators);
    // Appends the bare sections the chart page lacks (charting, journal, metrics, by type).
    static void ensureValidSectionContexts(UserContext& context, const UserContextEnvironment& environment);

private:
    // The documents, the lock and the stream live in the shared State: a load or save in flight
    // keeps it, so it never reaches into a destroyed service, and finishes on it (the per-user
    // folder still follows the state's account while it runs).
    struct State;
    struct Ops;

    std::shared_ptr<State> state_;
};

}  // namespace zt
