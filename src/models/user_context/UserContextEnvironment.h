#pragma once

#include "models/instruments/InstrumentProvider.h"
#include "models/user_context/RepositoryEvent.h"

namespace zt {

// What the workspace objects need from outside: the shared instruments they read their
// symbols into, and the sink their setters post chart-state events on.
struct UserContextEnvironment {
    InstrumentProvider* instruments = nullptr;  // needed to read instruments; none reads them as invalid
    RepositoryEventSinkPtr events;               // none: events go nowhere
};

}  // namespace zt
