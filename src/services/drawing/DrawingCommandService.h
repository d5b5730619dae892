#pragma once

#include "core/enums/EnumInfo.h"
#include "core/stream/BroadcastStream.h"
#include "models/addin/drawing/DrawingCommand.h"

namespace zt {

ZT_ENUM(DrawingCommandServiceEventType, commandChanged, globalAction)

// What the drawing command service announces to the charts.
struct DrawingCommandServiceEvent {
    DrawingCommandServiceEventType type = DrawingCommandServiceEventType::commandChanged;
    DrawingCommandPtr command;
};

// The drawing tool the charts use for new gestures, with a channel of its changes. The default
// tool (the pointer) comes from the default add-in; until one is set there is none.
class DrawingCommandService {
public:
    DrawingCommandService() = default;

    const DrawingCommandPtr& defaultCommand() const { return defaultCommand_; }
    void setDefaultCommand(DrawingCommandPtr command) { defaultCommand_ = std::move(command); }

    BroadcastStream<DrawingCommandServiceEvent>& events() { return events_; }

private:
    DrawingCommandPtr defaultCommand_;
    BroadcastStream<DrawingCommandServiceEvent> events_;
};

}  // namespace zt
