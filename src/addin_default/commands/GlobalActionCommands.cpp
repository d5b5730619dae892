/*
 * When activated, queues its action, together with the tool itself, on the chart the tool is on.
 */
#include "addin_default/commands/GlobalActionCommands.h"

#include "models/addin/ChartingSnapshot.h"

namespace zt {

void GlobalActionCommand::onActivate() {
    ToolSupport::chartOf(*this).executeAction(DrawingCommandAction{action_, shared_from_this()});
}

}  // namespace zt
