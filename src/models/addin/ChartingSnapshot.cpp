/*
 * Queues drawing actions and broadcasts each one as it is queued.
 */
#include "models/addin/ChartingSnapshot.h"

namespace zt {

void ChartingSnapshot::executeAction(DrawingCommandAction action) {
    actions.push_back(action);
    actionStream_.post(std::move(action));
}

}  // namespace zt
