#pragma once

#include "core/enums/EnumInfo.h"

namespace zt {

// How a user signs in: e-mail and password, or one of the social providers.
ZT_ENUM(AuthenticationProvider, email, google, apple, facebook, twitter, discord, linkedin)

}  // namespace zt
