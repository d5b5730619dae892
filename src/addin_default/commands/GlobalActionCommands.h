#pragma once

#include "addin_default/commands/ToolSupport.h"

namespace zt {

// A tool that draws nothing: when it becomes the active tool on the current chart, it queues
// its one action on that chart; the drawing engine performs it and returns to the pointer.
class GlobalActionCommand : public DrawingCommand {
public:
    explicit GlobalActionCommand(DrawingCommandActionType action) : action_(action) {}
    // Raises std::logic_error when the tool is on no chart.
    void onActivate() override;
    DrawingCommandActionType action() const { return action_; }

private:
    DrawingCommandActionType action_;
};

#define ZT_GLOBAL_ACTION(Class, Key, Action)                                               \
    class Class final : public GlobalActionCommand {                                       \
    public:                                                                                \
        static constexpr const char* name = #Class;                                        \
        static constexpr const char* key = Key;                                            \
        Class() : GlobalActionCommand(DrawingCommandActionType::Action) {}                 \
        QString className() const override { return QString::fromLatin1(name); }           \
    };                                                                                     \
    using Class##Factory = ToolFactory<Class>;

ZT_GLOBAL_ACTION(DrawingCommandDeleteAll, "delete all", deleteAll)
ZT_GLOBAL_ACTION(DrawingCommandShowAll, "show all", visible_all_on)
ZT_GLOBAL_ACTION(DrawingCommandHideAll, "hide all", visible_all_off)
ZT_GLOBAL_ACTION(DrawingCommandLockAll, "lock all", locked_all_on)
ZT_GLOBAL_ACTION(DrawingCommandUnlockAll, "unlock all", locked_all_off)

#undef ZT_GLOBAL_ACTION

}  // namespace zt
