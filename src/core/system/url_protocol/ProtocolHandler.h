#pragma once

#include <QString>
#include <QStringList>

namespace zt {

// The scheme of the application's links: "zentrel.trading://login-callback?code=...".
inline const QString urlScheme = QStringLiteral("zentrel.trading");

// Registers the running executable as the current user's handler of a URL scheme.
class ProtocolHandler {
public:
    virtual ~ProtocolHandler() = default;
    // Never reports a failure: a scheme that cannot be registered leaves links undelivered.
    virtual void register_(const QString& scheme) = 0;
    // The argument templates of the handler: one, "%s", the place of the link.
    virtual QStringList getArguments() const { return {QStringLiteral("%s")}; }
};

// Registers the handler of urlScheme for the current user (Windows registry, or a desktop
// entry on freedesktop systems). Runs at every start; never fails.
void registerProtocolHandler();

}  // namespace zt
