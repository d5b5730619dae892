#pragma once

namespace zt::SettingsKeys {

// Keys of the settings store written by the application. The backend client keeps its own.
inline constexpr const char* hasDefaultWatchlists = "has_default_watchlists";  // bool
inline constexpr const char* windowIsMaximized = "window_is_maximized";        // bool
inline constexpr const char* windowIsMinimized = "window_is_minimized";        // bool
inline constexpr const char* windowScreenId = "window_screen_id";              // text
inline constexpr const char* screensConfig = "screens_config";                 // JSON list text
inline constexpr const char* windowLeft = "window_left";                       // real
inline constexpr const char* windowTop = "window_top";                         // real
inline constexpr const char* windowWidth = "window_width";                     // real
inline constexpr const char* windowHeight = "window_height";                   // real
inline constexpr const char* favoriteIcons = "favorite_icons";                 // list of texts
inline constexpr const char* recentIcons = "recent_icons";                     // list of texts
inline constexpr const char* ga4UserId = "ga4_userId";                         // text (UUID v4)
inline constexpr const char* campaignHistory = "campaign_history";             // JSON object text
// The vendor's web site (full address); unset: no update check and no feedback page.
inline constexpr const char* vendorSiteUrl = "vendor_site_url";                // text
// Lets the update check use plain http on the loopback address (tests only).
inline constexpr const char* allowLoopbackHttp = "allow_loopback_http";        // bool

}  // namespace zt::SettingsKeys
