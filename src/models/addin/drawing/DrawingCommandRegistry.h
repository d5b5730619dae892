#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace zt {

class DrawingCommand;

// The drawing classes a build can read: each stored "className" with the constructor of its
// tool. The add-ins fill it when they are registered; the first registration of a name holds.
class DrawingCommandRegistry {
public:
    using Constructor = std::function<std::shared_ptr<DrawingCommand>()>;

    // Registers the class unless a constructor is already registered under its name.
    void add(const QString& className, Constructor constructor);
    bool contains(const QString& className) const;
    // A new drawing of that class with its tool's defaults; none for a class not registered.
    std::shared_ptr<DrawingCommand> create(const QString& className) const;
    // The registered names, in registration order.
    QStringList classNames() const;

private:
    std::vector<std::pair<QString, Constructor>> constructors_;
};

}  // namespace zt
