#pragma once

#include <nlohmann/json.hpp>  // holds a JSON value by value

#include "models/addin/drawing/DrawingCommand.h"

namespace zt {

// A stored drawing that this build cannot read (an unknown class, a damaged entry): kept as
// the JSON it was read from and written back unchanged, so that the document loses nothing.
// It has no class name, no painter and no handles: it is never painted, hit or selected.
class UnreadDrawingCommand final : public DrawingCommand {
public:
    explicit UnreadDrawingCommand(Json stored) : stored_(std::move(stored)) {}

    QString className() const override { return {}; }
    bool isReadable() const override { return false; }
    Json toJson() const override { return stored_; }

    // The "className" that was stored, or "" when there was none.
    QString storedClassName() const;

private:
    Json stored_;
};

}  // namespace zt
