/*
 * Tests how DrawingCommandService picks its active drawing command and reports each change. A
 * Recorder subscribes to the service's event stream and collects the events. Those events arrive
 * only after pending Qt events are processed, so each check drains them with take(). Every change
 * is expected as a pair: a before-changed event with the old command, then a changed event with
 * the new one. The last test checks which RepositoryEventSink receives an active command's
 * property changes.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "models/addin/dynamic/PropertyValues.h"
#include "services/drawing/DrawingCommandService.h"

namespace zt::test {

namespace {

// Smallest concrete DrawingCommand; each instance is a separate object, so two of them compare
// unequal as pointers even though they are the same kind.
class Tool final : public DrawingCommand {
public:
    QString className() const override { return QStringLiteral("Tool"); }
};

struct Recorder {
    explicit Recorder(DrawingCommandService& service)
        : subscription(service.events().listen([this](const DrawingCommandServiceEvent& e) { events.push_back(e); })) {}
    std::vector<DrawingCommandServiceEvent> take() {
        // Delivery is queued, so events only reach the vector once pending Qt events run;
        // std::exchange hands them over and leaves the vector empty for the next check.
        QCoreApplication::processEvents();
        return std::exchange(events, {});
    }
    std::vector<DrawingCommandServiceEvent> events;
    // Declared after events, so it is destroyed first, and the listener can never push into a
    // vector that is already gone.
    StreamSubscription subscription;
};

using T = DrawingCommandServiceEventType;

void expectEvents(const std::vector<DrawingCommandServiceEvent>& events,
                  const std::vector<std::pair<T, DrawingCommandPtr>>& expected) {
    // Sizes are asserted first so the loop never indexes past either vector; the streamed index
    // names the entry that failed.
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].type, expected[i].first) << i;
        EXPECT_EQ(events[i].command, expected[i].second) << i;
    }
}

}  // namespace

TEST(DrawingCommandServiceTest, TheFirstActiveCommandSendsNoneThenThePointer) {
    auto pointer = std::make_shared<Tool>();
    DrawingCommandService service(pointer);
    Recorder recorder(service);
    EXPECT_EQ(service.currentCommand(), nullptr);
    // With nothing active, asking for the active command brings in the default pointer tool and
    // queues the none-to-pointer pair checked below.
    EXPECT_EQ(service.activeCommand(), pointer);
    // Delivered later, in order.
    EXPECT_TRUE(recorder.events.empty());
    expectEvents(recorder.take(), {{T::active_command_before_changed, nullptr}, {T::active_command_changed, pointer}});
    EXPECT_EQ(service.activeCommand(), pointer);
    // A second query finds the tool already active and queues nothing.
    EXPECT_TRUE(recorder.take().empty());
}

TEST(DrawingCommandServiceTest, ActivatingTheActiveToolSendsNothingAndNoneBringsThePointerBack) {
    auto pointer = std::make_shared<Tool>();
    DrawingCommandService service(pointer);
    Recorder recorder(service);
    // Nothing is active yet, so switching to none is not a change and sends nothing.
    service.activate(nullptr);
    EXPECT_TRUE(recorder.take().empty());
    service.insureActiveCommand();
    // Drains the pair queued by installing the default tool, so the next check starts empty.
    recorder.take();
    service.activate(pointer);
    EXPECT_TRUE(recorder.take().empty());

    auto line = std::make_shared<Tool>();
    service.activate(line);
    expectEvents(recorder.take(), {{T::active_command_before_changed, pointer}, {T::active_command_changed, line}});
    // Another tool of the same kind is a change.
    auto other = std::make_shared<Tool>();
    service.activate(other);
    EXPECT_EQ(recorder.take().size(), 2u);
    service.activate(nullptr);
    expectEvents(recorder.take(), {{T::active_command_before_changed, other}, {T::active_command_changed, nullptr}});
    // Clearing the active command leaves none until the next query, which restores the default
    // tool and queues a second pair.
    EXPECT_EQ(service.activeCommand(), pointer);
    expectEvents(recorder.take(), {{T::active_command_before_changed, nullptr}, {T::active_command_changed, pointer}});
    EXPECT_EQ(enumName(T::active_command_changed), "active_command_changed");
}

namespace {

// Counts the property changes posted to it.
class CountingSink final : public RepositoryEventSink {
public:
    int changes = 0;
    // The bool adds one for each propertyChanged event and zero for any other type.
    void post(RepositoryEvent event) override { changes += event.type == RepositoryEventType::propertyChanged; }
};

}  // namespace

// A tool made active, the default one included, posts its property changes to the repository:
// the drawing it becomes is edited from the properties panel. A tool that posts elsewhere
// already keeps its stream.
TEST(DrawingCommandServiceTest, EveryToolMadeActivePostsItsPropertyChangesToTheRepository) {
    auto pointer = std::make_shared<Tool>();
    // Gives the default tool a property, so notifyPropertyChanged later has something to post.
    pointer->addProperty("Line", std::make_shared<BoolValue>(true), "style", "");
    DrawingCommandService service(pointer);
    auto repository = std::make_shared<CountingSink>();
    service.setEventSink(repository);

    auto line = std::make_shared<Tool>();
    line->addProperty("Line", std::make_shared<BoolValue>(true), "style", "");
    service.activate(line);
    line->properties.front()->notifyPropertyChanged();
    EXPECT_EQ(repository->changes, 1);
    service.activate(nullptr);
    // The default tool comes back through insureActiveCommand and must then post to the same
    // repository sink.
    service.insureActiveCommand();
    pointer->properties.front()->notifyPropertyChanged();
    EXPECT_EQ(repository->changes, 2);

    auto elsewhere = std::make_shared<CountingSink>();
    auto pasted = std::make_shared<Tool>();
    pasted->addProperty("Line", std::make_shared<BoolValue>(true), "style", "");
    pasted->setEventSink(elsewhere);
    service.activate(pasted);
    pasted->properties.front()->notifyPropertyChanged();
    EXPECT_EQ(elsewhere->changes, 1);
    // The repository count stays at 2 because the pasted tool's own sink receives its change.
    EXPECT_EQ(repository->changes, 2);
}

}  // namespace zt::test
