/*
 * Tracks the default and active drawing commands, hands the repository event sink to any held
 * command lacking one, and posts before and after events on each change of the active command.
 */
#include "services/drawing/DrawingCommandService.h"

namespace zt {

void DrawingCommandService::setDefaultCommand(DrawingCommandPtr command) {
    defaultCommand_ = std::move(command);
    giveEventSink(defaultCommand_);
}

void DrawingCommandService::setEventSink(RepositoryEventSinkPtr events) {
    repositoryEvents_ = std::move(events);
    giveEventSink(defaultCommand_);
    giveEventSink(activeCommand_);
}

void DrawingCommandService::giveEventSink(const DrawingCommandPtr& command) const {
    // A command that already has a sink keeps it.
    if (command && repositoryEvents_ && !command->eventSink()) command->setEventSink(repositoryEvents_);
}

DrawingCommandPtr DrawingCommandService::activeCommand() {
    insureActiveCommand();
    return activeCommand_;
}

void DrawingCommandService::insureActiveCommand() {
    if (!activeCommand_) activateDefaultCommand();
}

void DrawingCommandService::activate(DrawingCommandPtr command) {
    if (command == activeCommand_) return;
    // A tool made active is the drawing the user makes next: its edits must reach the charts.
    giveEventSink(command);
    // The before event carries the outgoing command, and the changed event carries the new one.
    events_.post({DrawingCommandServiceEventType::active_command_before_changed, activeCommand_});
    activeCommand_ = std::move(command);
    events_.post({DrawingCommandServiceEventType::active_command_changed, activeCommand_});
}

}  // namespace zt
