#pragma once

#include "core/enums/EnumInfo.h"
#include "core/stream/BroadcastStream.h"
#include "models/addin/drawing/DrawingCommand.h"

namespace zt {

// before_changed carries the tool that stops being active, changed the one that has become
// active (either may be none).
ZT_ENUM(DrawingCommandServiceEventType, active_command_before_changed, active_command_changed)

// One change of the active drawing tool, as the charts hear it.
struct DrawingCommandServiceEvent {
    DrawingCommandServiceEventType type = DrawingCommandServiceEventType::active_command_changed;
    DrawingCommandPtr command;
};

// The one active drawing tool of the application, which every chart feeds with its gestures,
// and the channel of its changes. The default tool (the selection pointer) comes from the
// default add-in at start-up; it becomes active whenever no tool is. Each change sends two
// events, delivered after the changing code has finished: the old tool, then the new one.
class DrawingCommandService {
public:
    DrawingCommandService() = default;
    explicit DrawingCommandService(DrawingCommandPtr defaultCommand) : defaultCommand_(std::move(defaultCommand)) {}

    const DrawingCommandPtr& defaultCommand() const { return defaultCommand_; }
    // The default tool; the same object for the whole run once set.
    void setDefaultCommand(DrawingCommandPtr command);
    // The repository's event stream, which every tool made active posts its property changes
    // to (a tool that has a stream keeps it).
    void setEventSink(RepositoryEventSinkPtr events);

    // The active tool, after insureActiveCommand.
    DrawingCommandPtr activeCommand();
    // The active tool as it is, none included: no event is sent.
    const DrawingCommandPtr& currentCommand() const { return activeCommand_; }
    // Activates the default tool when none is active.
    void insureActiveCommand();
    void activateDefaultCommand() { activate(defaultCommand_); }
    // Makes the command (or none) the active tool. The very object that is active already
    // changes nothing and sends nothing.
    void activate(DrawingCommandPtr command);

    BroadcastStream<DrawingCommandServiceEvent>& events() { return events_; }

private:
    void giveEventSink(const DrawingCommandPtr& command) const;

    RepositoryEventSinkPtr repositoryEvents_;
    DrawingCommandPtr defaultCommand_;
    DrawingCommandPtr activeCommand_;
    BroadcastStream<DrawingCommandServiceEvent> events_;
};

}  // namespace zt
