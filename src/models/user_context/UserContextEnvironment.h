#pragma once

#include "models/instruments/InstrumentProvider.h"
#include "models/user_context/RepositoryEvent.h"

namespace zt {

class DrawingCommandRegistry;

// What the workspace objects need from outside: the shared instruments they read their
// symbols into, the sink their setters post chart-state events on, and the drawing classes.
struct UserContextEnvironment {
    InstrumentProvider* instruments = nullptr;  // needed to read instruments; none reads them as invalid
    RepositoryEventSinkPtr events;               // none: events go nowhere
    // The drawing classes that can be read; none keeps every drawing as it was stored.
    const DrawingCommandRegistry* drawingCommands = nullptr;
};

}  // namespace zt
