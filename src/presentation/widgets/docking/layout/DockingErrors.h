#pragma once

#include <stdexcept>
#include <string>

#include <QString>

namespace zt {

// The errors of the docking layout: programming errors of its callers and unreadable layout
// texts. Never shown to the user.
class DockingError : public std::runtime_error {
public:
    explicit DockingError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// A call with an argument the layout refuses.
class DockingArgumentError : public DockingError {
public:
    using DockingError::DockingError;
};

// A state the layout cannot be in or reach, an unreadable layout text among them.
class DockingStateError : public DockingError {
public:
    using DockingError::DockingError;
};

}  // namespace zt
