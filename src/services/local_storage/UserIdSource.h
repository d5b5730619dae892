#pragma once

#include <QString>
#include <optional>

namespace zt {

// Who is signed in, as far as the local folders are concerned.
class UserIdSource {
public:
    virtual ~UserIdSource() = default;
    // The id of the signed-in backend user, or none when no account is held.
    virtual std::optional<QString> getUserId() const = 0;
};

}  // namespace zt
