#pragma once

#include <QPointF>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/json/Json.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorDrawingCommand.h"

namespace zt {

// The message channels of indicator scripts.
namespace IndicatorChannel {
inline constexpr const char* drawLine = "drawLine";
inline constexpr const char* drawPath = "drawPath";
inline constexpr const char* drawFill = "drawFill";
inline constexpr const char* drawHistogram = "drawHistogram";
inline constexpr const char* drawHLine = "drawHLine";
inline constexpr const char* drawRectangle = "drawRectangle";
inline constexpr const char* drawTextAt = "drawTextAt";
inline constexpr const char* drawIcon = "drawIcon";
inline constexpr const char* dataframe = "internalDebug_Dataframe";
// The nine, in the order the engine registers them.
QStringList all();
}  // namespace IndicatorChannel

// What a script sent that the protocol refuses: raised inside the script at its sendMessage.
class IndicatorMessageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The log line written before the text of a failed number conversion.
inline constexpr const char* kIndicatorExecutionError = "Indicator execution error:";

// The lists of primitives gone (on any thread), whose room the next primitives' lists take: memory
// already in use fills faster than new memory.
struct IndicatorListSpares {
    static constexpr size_t kMaxEach = 4;
    static constexpr size_t kSmallest = 1024;  // values a list kept holds room for at least
    std::mutex mutex;
    std::vector<std::vector<QPointF>> points;
    std::vector<std::vector<double>> numbers;
    std::vector<std::vector<std::uint32_t>> colors;

    // Takes the lists of a primitive going.
    void keep(IndicatorDrawingCommand& command);
};

// A message read beside the one an earlier run sent in its place: whether it draws just what the
// earlier one drew, each list told apart at its end first (where a live series changes) and, when
// the ends agree, compared block by block as it is read. The primitive is exactly what a fresh
// decode gives.
struct IndicatorMessageReuse {
    // What the earlier message made (none: nothing to compare with).
    IndicatorDrawingCommandPtr earlier;
    // Found: whether its primitive is just like the earlier one (same kind, same values, bit for bit).
    bool sameAsEarlier = false;
    // Where the primitive's lists take their room from and leave it when it goes, if anywhere.
    std::shared_ptr<IndicatorListSpares> spares;
};

// Turns the payload of one script message into one drawing primitive. Numbers, paints,
// offsets and styles are read tolerantly (a number that is not one gives 0 and is reported
// through numberError; a faulty paint, offset or style is printed and keeps its defaults);
// everything else that does not match the channel's payload raises IndicatorMessageError.
class IndicatorMessageDecoder {
public:
    struct Reporting {
        // A value that is not a number, read as 0: the channel and the conversion's text.
        std::function<void(const QString& channel, const QString& error)> numberError;
        // A line for the debug console.
        std::function<void(const QString& line)> debugPrint;
    };

    explicit IndicatorMessageDecoder(Reporting reporting) : reporting_(std::move(reporting)) {}

    // The primitive of a drawing channel's payload; none when the message makes nothing. For
    // the dataframe channel each element is printed and none is returned.
    IndicatorDrawingCommandPtr decode(const QString& channel, const Json& payload) const;
    // As above, beside an earlier message (see IndicatorMessageReuse).
    IndicatorDrawingCommandPtr decode(const QString& channel, const Json& payload, IndicatorMessageReuse& reuse) const;

private:
    Reporting reporting_;
};

}  // namespace zt
