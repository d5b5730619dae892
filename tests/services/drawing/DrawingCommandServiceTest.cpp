#include <gtest/gtest.h>

#include <QCoreApplication>

#include "services/drawing/DrawingCommandService.h"

namespace zt::test {

namespace {

class Tool final : public DrawingCommand {
public:
    QString className() const override { return QStringLiteral("Tool"); }
};

struct Recorder {
    explicit Recorder(DrawingCommandService& service)
        : subscription(service.events().listen([this](const DrawingCommandServiceEvent& e) { events.push_back(e); })) {}
    std::vector<DrawingCommandServiceEvent> take() {
        QCoreApplication::processEvents();
        return std::exchange(events, {});
    }
    std::vector<DrawingCommandServiceEvent> events;
    StreamSubscription subscription;
};

using T = DrawingCommandServiceEventType;

void expectEvents(const std::vector<DrawingCommandServiceEvent>& events,
                  const std::vector<std::pair<T, DrawingCommandPtr>>& expected) {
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
    EXPECT_EQ(service.activeCommand(), pointer);
    // Delivered later, in order.
    EXPECT_TRUE(recorder.events.empty());
    expectEvents(recorder.take(), {{T::active_command_before_changed, nullptr}, {T::active_command_changed, pointer}});
    EXPECT_EQ(service.activeCommand(), pointer);
    EXPECT_TRUE(recorder.take().empty());
}

TEST(DrawingCommandServiceTest, ActivatingTheActiveToolSendsNothingAndNoneBringsThePointerBack) {
    auto pointer = std::make_shared<Tool>();
    DrawingCommandService service(pointer);
    Recorder recorder(service);
    service.activate(nullptr);
    EXPECT_TRUE(recorder.take().empty());
    service.insureActiveCommand();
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
    EXPECT_EQ(service.activeCommand(), pointer);
    expectEvents(recorder.take(), {{T::active_command_before_changed, nullptr}, {T::active_command_changed, pointer}});
    EXPECT_EQ(enumName(T::active_command_changed), "active_command_changed");
}

}  // namespace zt::test
