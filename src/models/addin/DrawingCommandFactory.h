#pragma once

#include <memory>

namespace zt {

class DrawingCommand;

// Makes a fresh command of one tool in its initial state. The tools panel calls create for
// every button at each build only to compare classes, so it must have no side effect.
class DrawingCommandFactory {
public:
    virtual ~DrawingCommandFactory() = default;
    virtual std::shared_ptr<DrawingCommand> create() const = 0;
};

using DrawingCommandFactoryPtr = std::shared_ptr<const DrawingCommandFactory>;

}  // namespace zt
