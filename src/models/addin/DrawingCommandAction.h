#pragma once

#include <memory>

#include "core/enums/EnumInfo.h"

namespace zt {

class DrawingCommand;

// What a drawing asks of its chart; the drawing engine performs it. Never stored.
ZT_ENUM(DrawingCommandActionType, persist, delete_, deleteAll, visible_all_on, visible_all_off, locked_all_on,
        locked_all_off, repaint, visible_on, visible_off, locked_on, locked_off)

// One queued action and the drawing it concerns (for the all-drawings actions, the tool that
// queued it).
struct DrawingCommandAction {
    DrawingCommandActionType type = DrawingCommandActionType::repaint;
    std::shared_ptr<DrawingCommand> command;
};

}  // namespace zt
