#pragma once

#include <QDateTime>
#include <QPointer>
#include <memory>
#include <optional>

#include "core/collection/ObservableValue.h"
#include "core/json/Json.h"
#include "models/user_context/EditableLayoutItem.h"
#include "presentation/theming/ThemedWidget.h"

namespace zt {

class BrokersServiceMarket;
class Clock;
class DataAnalysisService;
class JournalAccountPort;
class JournalQueryCache;
class DialogHostPort;
class JournalSectionContext;

// What a journal gadget uses beyond its item: the analysis, the clock its default periods are
// counted from, and where its dialogs open. Any of them may be absent in a test.
struct GadgetEnvironment {
    DataAnalysisService* analysis = nullptr;
    std::shared_ptr<Clock> clock;
    DialogHostPort* dialogs = nullptr;
    // The tickers' icons in the entries table; none: no icons.
    BrokersServiceMarket* market = nullptr;
    // The connected account's balances and rates (the assets gadget); none: not connected.
    JournalAccountPort* account = nullptr;
    // Results of the period that the section's gadgets share; none: each gadget asks the summary.
    std::shared_ptr<JournalQueryCache> queries;
};

// The base of the journal's gadget views. It holds the gadget's grid item, whose settings text
// the gadget reads and writes, and, for the gadgets that follow the journal's period, the
// section's `from` and `to` (shared, not copied). It shows one content view, filling it.
class GadgetWidget : public ThemedWidget {
    Q_OBJECT
public:
    using DateNotifier = ObservableValue<std::optional<QDateTime>>;

    // `section` is the journal whose period the gadget follows; none for a gadget that has none.
    GadgetWidget(EditableLayoutItemPtr item, std::shared_ptr<JournalSectionContext> section,
                 GadgetEnvironment environment, QWidget* parent = nullptr);
    ~GadgetWidget() override;

    const EditableLayoutItemPtr& item() const { return item_; }
    const GadgetEnvironment& environment() const { return environment_; }
    const std::shared_ptr<JournalSectionContext>& section() const { return section_; }
    // The section's date notifiers; none without a section.
    DateNotifier* from() const;
    DateNotifier* to() const;
    // Their current values; none without a section.
    std::optional<QDateTime> fromValue() const;
    std::optional<QDateTime> toValue() const;

    QWidget* content() const { return content_; }

    // The settings text read as a JSON object; none (and a log line) for a text that is not one.
    // An empty text is none without a log line.
    std::optional<Json> readStatus() const;
    // Writes the settings into the item's text, compact, in the object's key order.
    void writeStatus(const Json& status);

signals:
    // The section's `from` or `to` changed.
    void periodChanged();

protected:
    // Shows the view in place of the current content, which is deleted.
    void setContent(QWidget* content);

private:
    EditableLayoutItemPtr item_;
    std::shared_ptr<JournalSectionContext> section_;
    GadgetEnvironment environment_;
    QWidget* content_ = nullptr;
    StreamSubscription fromSubscription_;
    StreamSubscription toSubscription_;
};

}  // namespace zt
