/*
 * Gives the level tools fifteen slots of properties with defaults, and turns the stored properties
 * back into a list of active, parsed levels. A bad level text is logged once per text for each
 * LevelSlots object. Also holds the two colour helpers the painters use.
 */
#include "addin_default/commands/LevelSlots.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "addin_default/commands/ToolSupport.h"
#include "core/drawing/ColorExtensions.h"
#include "core/log/LogService.h"

namespace zt {

namespace {

struct DefaultSlot {
    const char* level;
    QRgb color;
};

constexpr QRgb grey = 0xFF9E9E9E;
// One entry per slot, in slot order: the first seven carry distinct levels and colours, and the
// last eight carry level 0.0 and one shared colour.
constexpr std::array<DefaultSlot, LevelSlots::count> defaults{{
    {"0.0", 0xFFC0C0BE},   {"0.236", 0xFF797BC5}, {"0.382", 0xFFFF6600}, {"0.5", 0xFF01FF04}, {"0.618", 0xFF0004FF},
    {"0.786", 0xFFFE0000}, {"1.0", 0xFF7E0087},   {"0.0", grey},         {"0.0", grey},       {"0.0", grey},
    {"0.0", grey},         {"0.0", grey},         {"0.0", grey},         {"0.0", grey},       {"0.0", grey},
}};

}  // namespace

QColor opaque(QColor color) {
    color.setAlphaF(1);
    return color;
}

QColor withAlpha(QColor color, double alpha) {
    // An alpha out of range is clamped: 1.4 gives 1, and -0.2 gives 0.
    color.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return color;
}

void LevelSlots::addTo(DrawingCommand& command, const std::vector<int>& activeSlots) {
    for (int i = 0; i < count; ++i) {
        const DefaultSlot& slot = defaults[static_cast<size_t>(i)];
        // Slot numbers in the list outside 0 to 14 match nothing and are ignored.
        const bool active = std::find(activeSlots.begin(), activeSlots.end(), i) != activeSlots.end();
        // Each property gets an empty group and an empty description.
        command.addProperty(isActiveName(i), std::make_shared<BoolValue>(active), QString(), QString());
        command.addProperty(levelName(i), std::make_shared<StringValue>(QString::fromLatin1(slot.level)), QString(),
                            QString());
        command.addProperty(colorName(i), std::make_shared<RGBColorValue>(Color::fromArgb32(slot.color)), QString(),
                            QString());
    }
}

std::vector<LevelSlots::Level> LevelSlots::activeLevels(const DrawingCommand& command) {
    std::vector<Level> out;
    for (int i = 0; i < count; ++i) {
        // Inactive slots are skipped before their text is read.
        if (!ToolSupport::require<BoolValue>(command, isActiveName(i))->value) continue;
        const QString text = ToolSupport::require<StringValue>(command, levelName(i))->text;
        const auto color = ToolSupport::require<RGBColorValue>(command, colorName(i));
        bool ok = false;
        // Surrounding blanks are allowed: " 0.618 " parses as 0.618. Texts that do not parse, or
        // give a non-finite value, are skipped.
        const double value = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(value)) {
            // The key holds both the slot name and the text, so after an edit to another bad text,
            // that text is logged as well.
            const QString key = levelName(i) + QLatin1Char('=') + text;
            if (!reported_.contains(key)) {
                reported_.insert(key);
                LogService::error(QStringLiteral("The drawing %1 skips its level %2: \"%3\" is not a number")
                                      .arg(command.className(), levelName(i), text));
            }
            continue;
        }
        // Only the colour's red, green and blue count; its alpha is forced to 1.
        out.push_back(Level{i, value, text, opaque(ColorExtensions::toQColor(color->color))});
    }
    return out;
}

}  // namespace zt
