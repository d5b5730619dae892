#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

#include "core/stream/BroadcastStream.h"
#include "presentation/gadgets/GadgetBuilders.h"
#include "services/brokers/BrokersService.h"
#include "presentation/gadgets/GadgetsContainer.h"
#include "presentation/theming/ThemedWidget.h"

class QHBoxLayout;

namespace zt {

class BrokersServiceMarket;
class Clock;
class DataAnalysisService;
class JournalAccountPort;
class DialogHostPort;
class EditableLayoutController;
class JournalSectionContext;
class UserContext;

// One journal of the workspace. It finds its section context by id among the chart page's
// sections (appending a new one when none has it) and keeps the gadgets' list in it: an empty
// list is given the default gadgets, and every change of the grid is written there.
class JournalSection : public ThemedWidget {
    Q_OBJECT
public:
    struct Dependencies {
        std::function<UserContext&()> userContext;
        DialogHostPort& dialogs;
        // The analysis the gadgets show; none: they show the analysis error.
        DataAnalysisService* analysis = nullptr;
        // Where the default periods are counted from; none: the system clock.
        std::shared_ptr<Clock> clock{};
        // A connection or disconnection of a broker, or another account chosen, starts a new
        // analysis; none: only showing the section and resetting it do.
        BroadcastStream<BrokersServiceEventType>* brokerEvents = nullptr;
        // The tickers' icons of the entries table; none: no icons.
        BrokersServiceMarket* market = nullptr;
        // The connected account of the assets gadget; none: it shows the log-in text.
        JournalAccountPort* account = nullptr;
    };

    JournalSection(QString sectionId, Dependencies dependencies, QWidget* parent = nullptr);
    ~JournalSection() override;

    // The key of a journal's view: "journal_section_" and the id.
    static QString viewKey(const QString& sectionId);

    const std::shared_ptr<JournalSectionContext>& context() const { return context_; }
    EditableLayoutController& controller() const { return *controller_; }
    GadgetsContainer* gadgets() const { return gadgets_; }

    // Puts the default gadgets back at once and starts a new analysis.
    void resetLayout();
    // Starts an analysis, which the gadgets follow.
    void analyse();
    int analysisCount() const { return analysisCount_; }
    const GadgetEnvironment& environment() const { return environment_; }

signals:
    // The section context holds the grid as it is now.
    void layoutStored();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void storeLayout();

    QString sectionId_;
    GadgetBuilders builders_;
    GadgetEnvironment environment_;
    std::shared_ptr<JournalSectionContext> context_;
    std::vector<EditableLayoutItemPtr> items_;
    int analysisCount_ = 0;
    bool shownBefore_ = false;
    StreamSubscription brokerSubscription_;
    std::unique_ptr<EditableLayoutController> controller_;
    GadgetsContainer* gadgets_ = nullptr;
};

}  // namespace zt
