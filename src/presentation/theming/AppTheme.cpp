/*
 * Gives checked access to a theme's three shared extensions. Each accessor returns its extension
 * when the pointer is set, and otherwise throws std::logic_error naming the missing one.
 */
#include "presentation/theming/AppTheme.h"

#include <stdexcept>

namespace zt {

namespace {
[[noreturn]] void missing(const char* what) {
    throw std::logic_error(std::string("The theme has no ") + what + " extension.");
}
}  // namespace

const PanelThemeRegistry& AppTheme::registry() const {
    if (!panels) missing("PanelThemeRegistry");
    return *panels;
}

const ApplicationThemeData& AppTheme::applicationData() const {
    if (!application) missing("ApplicationThemeData");
    return *application;
}

const ChartThemeData& AppTheme::chartData() const {
    if (!chart) missing("ChartThemeData");
    return *chart;
}

}  // namespace zt
