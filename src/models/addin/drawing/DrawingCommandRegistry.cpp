/*
 * Stores class names with their constructors in a vector searched in registration order, matching
 * names exactly.
 */
#include "models/addin/drawing/DrawingCommandRegistry.h"

#include "models/addin/drawing/DrawingCommand.h"

namespace zt {

void DrawingCommandRegistry::add(const QString& className, Constructor constructor) {
    // A null constructor is ignored, and a name already present keeps its first constructor.
    if (!constructor || contains(className)) return;
    constructors_.emplace_back(className, std::move(constructor));
}

bool DrawingCommandRegistry::contains(const QString& className) const {
    for (const auto& entry : constructors_)
        if (entry.first == className) return true;
    return false;
}

std::shared_ptr<DrawingCommand> DrawingCommandRegistry::create(const QString& className) const {
    for (const auto& [name, constructor] : constructors_)
        if (name == className) return constructor();
    return nullptr;
}

QStringList DrawingCommandRegistry::classNames() const {
    QStringList names;
    for (const auto& entry : constructors_) names.append(entry.first);
    return names;
}

}  // namespace zt
