#pragma once

#include <QColor>
#include <QSet>
#include <QString>
#include <vector>

#include "models/addin/drawing/DrawingCommand.h"

namespace zt {

// The fifteen level slots of the Fibonacci tools and the pitchfork: for slot i the properties
// "IsActive<i>", "Level<i>" (the level as text, "0.618") and "Color<i>" (of which only red,
// green and blue count), in that order, slot by slot.
class LevelSlots {
public:
    static constexpr int count = 15;

    // One slot as the painters read it.
    struct Level {
        int slot = 0;
        double value = 0;
        QString text;
        QColor color;  // opaque
    };

    static QString isActiveName(int slot) { return QStringLiteral("IsActive%1").arg(slot); }
    static QString levelName(int slot) { return QStringLiteral("Level%1").arg(slot); }
    static QString colorName(int slot) { return QStringLiteral("Color%1").arg(slot); }

    // Appends the 45 slot properties with the default levels and colours (group ""); the slots
    // listed are active, the others not.
    static void addTo(DrawingCommand& command, const std::vector<int>& activeSlots);

    // The active slots in slot order. A slot whose level text is not a number is left out and
    // logged, once per drawing and text.
    std::vector<Level> activeLevels(const DrawingCommand& command);

private:
    QSet<QString> reported_;
};

// The colour made opaque.
QColor opaque(QColor color);
// The colour at the given alpha (0 to 1).
QColor withAlpha(QColor color, double alpha);

}  // namespace zt
