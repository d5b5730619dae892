#include "services/drawing/DrawingCommandService.h"

namespace zt {

DrawingCommandPtr DrawingCommandService::activeCommand() {
    insureActiveCommand();
    return activeCommand_;
}

void DrawingCommandService::insureActiveCommand() {
    if (!activeCommand_) activateDefaultCommand();
}

void DrawingCommandService::activate(DrawingCommandPtr command) {
    if (command == activeCommand_) return;
    events_.post({DrawingCommandServiceEventType::active_command_before_changed, activeCommand_});
    activeCommand_ = std::move(command);
    events_.post({DrawingCommandServiceEventType::active_command_changed, activeCommand_});
}

}  // namespace zt
