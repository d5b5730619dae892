#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorMessages.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "core/js_engine/JsNumberList.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorDrawingCommandKinds.h"

namespace zt {

QStringList IndicatorChannel::all() {
    return {drawLine, drawPath, drawFill, drawHistogram, drawHLine, drawRectangle, drawTextAt, drawIcon, dataframe};
}

namespace {

QString typeName(const Json& value) { return QString::fromUtf8(value.type_name()); }

[[noreturn]] void refuse(const QString& text) { throw IndicatorMessageError(text.toStdString()); }

// A value read as a colour: a whole number taken as 32-bit ARGB.
std::optional<std::uint32_t> argbOf(const Json& value) {
    if (!value.is_number_integer()) return std::nullopt;
    if (value.is_number_unsigned()) return std::uint32_t(value.get<std::uint64_t>() & 0xffffffffu);
    return std::uint32_t(std::uint64_t(value.get<std::int64_t>()) & 0xffffffffu);
}

QString textOf(const Json& value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

// Whether a packed list holds a NaN (a null of the script's list), in one pass that compilers vectorise.
bool holdsNaN(const JsNumberListView& values) {
    bool nan = false;
    for (size_t i = 0; i < values.size; ++i) {
        const double d = values[i];
        nan |= d != d;
    }
    return nan;
}

static_assert(sizeof(QPointF) == 2 * sizeof(double) && std::is_trivially_copyable_v<QPointF>,
              "points are copied as pairs of doubles");

// The reading of one message.
class Reader {
public:
    Reader(const QString& channel, const IndicatorMessageDecoder::Reporting& reporting)
        : channel_(channel), reporting_(reporting) {}

    const Json& object(const Json& parent, const char* key) const {
        const auto found = parent.find(key);
        if (found == parent.end() || !found->is_object())
            refuse(QStringLiteral("%1: \"%2\" must be an object").arg(channel_, QLatin1String(key)));
        return *found;
    }

    // A list, as JSON or packed numbers.
    const Json& list(const Json& parent, const char* key) const {
        const auto found = parent.find(key);
        if (found == parent.end() || !(found->is_array() || isJsNumberList(*found)))
            refuse(QStringLiteral("%1: \"%2\" must be a list").arg(channel_, QLatin1String(key)));
        return *found;
    }

    // The number rule: an integer as a double, a double as it is, anything else 0 (reported).
    double number(const Json& value, const QString& what) const {
        if (value.is_number()) return value.get<double>();
        if (reporting_.numberError)
            reporting_.numberError(channel_, QStringLiteral("%1: %2 is %3, not a number")
                                                 .arg(channel_, what, value.is_null() ? QStringLiteral("null")
                                                                                      : typeName(value)));
        return 0;
    }

    double number(const Json& parent, const char* key) const {
        const auto found = parent.find(key);
        static const Json absent;
        return number(found == parent.end() ? absent : *found, QString::fromLatin1(key));
    }

    // The numbers of a list by the number rule; a packed list's NaN is the null it stands for.
    std::vector<double> numbers(const Json& list, const QString& what) const {
        if (!isJsNumberList(list)) {
            std::vector<double> out;
            out.reserve(list.size());
            for (const Json& value : list) out.push_back(number(value, what));
            return out;
        }
        const JsNumberListView packed = jsNumberListView(list);
        std::vector<double> out(packed.size);
        if (!holdsNaN(packed)) {
            if (!out.empty()) std::memcpy(out.data(), packed.bytes, packed.size * sizeof(double));
            return out;
        }
        for (size_t i = 0; i < packed.size; ++i) {
            const double value = packed[i];
            out[i] = std::isnan(value) ? number(Json(nullptr), what) : value;
        }
        return out;
    }

    void print(const QString& line) const {
        if (reporting_.debugPrint) reporting_.debugPrint(line);
    }

    IndicatorPaint paint(const Json& payload) const {
        const Json& map = object(payload, "paint");
        IndicatorPaint paint;
        if (map.contains("strokeWidth")) paint.strokeWidth = number(map["strokeWidth"], QStringLiteral("strokeWidth"));
        if (map.contains("color")) {
            if (const auto color = argbOf(map["color"]))
                paint.color = *color;
            else
                print(QStringLiteral("%1: the paint's color must be a whole number").arg(channel_));
        }
        return paint;
    }

    SDKCoordinatesType coordinatesType(const Json& map) const {
        const auto found = map.find("coordinatesType");
        if (found != map.end() && found->is_string())
            if (auto type = coordinatesTypeFromName(QString::fromStdString(found->get<std::string>()))) return *type;
        refuse(QStringLiteral("%1: unknown coordinates type %2")
                   .arg(channel_, found == map.end() ? QStringLiteral("(none)") : textOf(*found)));
    }

    std::optional<SDKOffset> offset(const Json& payload, const char* key) const {
        const auto found = payload.find(key);
        if (found == payload.end() || found->is_null()) return std::nullopt;
        try {
            if (!found->is_object()) refuse(QStringLiteral("the offset must be an object"));
            SDKOffset offset;
            offset.coordinatesType = coordinatesType(*found);
            offset.dx = number(*found, "dx");
            offset.dy = number(*found, "dy");
            return offset;
        } catch (const IndicatorMessageError& e) {
            print(QStringLiteral("%1: %2 ignored: %3").arg(channel_, QLatin1String(key), QString::fromUtf8(e.what())));
            return SDKOffset{};
        }
    }

    // Pairs x, y of a flat list; a pair whose y is null is left out.
    std::vector<QPointF> points(const Json& list) const {
        if (isJsNumberList(list)) return packedPoints(jsNumberListView(list));
        if (list.size() % 2 != 0) refuse(QStringLiteral("%1: the points must come in pairs").arg(channel_));
        std::vector<QPointF> out;
        out.reserve(list.size() / 2);
        for (size_t i = 0; i < list.size(); i += 2) {
            if (list[i + 1].is_null()) continue;
            out.emplace_back(number(list[i], QStringLiteral("x")), number(list[i + 1], QStringLiteral("y")));
        }
        return out;
    }

    std::vector<QPointF> packedPoints(const JsNumberListView& values) const {
        if (values.size % 2 != 0) refuse(QStringLiteral("%1: the points must come in pairs").arg(channel_));
        std::vector<QPointF> out;
        if (!holdsNaN(values)) {
            // Pairs of doubles, as the points hold them.
            out.resize(values.size / 2);
            if (!out.empty()) std::memcpy(static_cast<void*>(out.data()), values.bytes, values.size * sizeof(double));
            return out;
        }
        out.reserve(values.size / 2);
        for (size_t i = 0; i < values.size; i += 2) {
            const double y = values[i + 1];
            if (std::isnan(y)) continue;
            const double x = values[i];
            out.emplace_back(std::isnan(x) ? number(Json(nullptr), QStringLiteral("x")) : x, y);
        }
        return out;
    }

    IndicatorTextStyle textStyle(const Json& map) const {
        IndicatorTextStyle style;
        try {
            if (map.contains("fontSize")) style.fontSize = number(map["fontSize"], QStringLiteral("fontSize"));
            if (map.contains("color")) {
                const auto color = argbOf(map["color"]);
                if (!color) refuse(QStringLiteral("the color must be a whole number"));
                style.color = *color;
            }
            if (map.contains("isBold")) {
                if (!map["isBold"].is_boolean()) refuse(QStringLiteral("isBold must be a boolean"));
                style.bold = map["isBold"].get<bool>();
            }
            if (map.contains("isItalic")) {
                if (!map["isItalic"].is_boolean()) refuse(QStringLiteral("isItalic must be a boolean"));
                style.italic = map["isItalic"].get<bool>();
            }
        } catch (const IndicatorMessageError& e) {
            print(QStringLiteral("%1: text style: %2").arg(channel_, QString::fromUtf8(e.what())));
        }
        return style;
    }

    IndicatorIconStyle iconStyle(const Json& payload) const {
        IndicatorIconStyle style;
        const auto found = payload.find("iconStyle");
        if (found == payload.end() || found->is_null()) return style;
        try {
            if (!found->is_object()) refuse(QStringLiteral("the icon style must be an object"));
            if (found->contains("size")) style.size = number((*found)["size"], QStringLiteral("size"));
            if (found->contains("color")) {
                const auto color = argbOf((*found)["color"]);
                if (!color) refuse(QStringLiteral("the color must be a whole number"));
                style.color = *color;
            }
        } catch (const IndicatorMessageError& e) {
            style.color = IndicatorIconStyle::defaultColor;
            print(QStringLiteral("%1: icon style: %2").arg(channel_, QString::fromUtf8(e.what())));
        }
        return style;
    }

private:
    const QString& channel_;
    const IndicatorMessageDecoder::Reporting& reporting_;
};

template <typename T>
std::shared_ptr<T> lineLike(const Reader& r, const Json& payload) {
    auto command = std::make_shared<T>();
    command->x1 = r.number(payload, "x1");
    command->y1 = r.number(payload, "y1");
    command->x2 = r.number(payload, "x2");
    command->y2 = r.number(payload, "y2");
    command->offset1 = r.offset(payload, "offset1");
    command->offset2 = r.offset(payload, "offset2");
    command->paintStyle = r.paint(payload);
    if (!(command->paintStyle.strokeWidth > 0)) return nullptr;
    return command;
}

bool isNullOrAbsent(const Json& payload, const char* key) {
    const auto found = payload.find(key);
    return found == payload.end() || found->is_null();
}

template <typename T>
std::shared_ptr<T> pathLike(const Reader& r, const Json& payload) {
    const Json& path = r.object(payload, "path");
    auto command = std::make_shared<T>();
    command->points = r.points(r.list(path, "points"));
    command->coordinatesType = r.coordinatesType(path);
    command->paintStyle = r.paint(payload);
    return command;
}

IndicatorDrawingCommandPtr histogram(const Reader& r, const Json& payload) {
    const Json& map = r.object(payload, "histogram");
    auto command = std::make_shared<IndicatorDrawingCommandHistogram>();
    command->points = r.numbers(r.list(map, "points"), QStringLiteral("x"));
    command->highs = r.numbers(r.list(map, "highs"), QStringLiteral("high"));
    const Json& colors = r.list(map, "colors");
    auto addColor = [&command](const Json& c) {
        const auto color = argbOf(c);
        if (!color) refuse(QStringLiteral("drawHistogram: a colour must be a whole number, not %1").arg(textOf(c)));
        command->colors.push_back(*color);
    };
    if (isJsNumberList(colors)) {
        // Read as JSON would give each: whole numbers as integers, the rest as they are.
        const JsNumberListView packed = jsNumberListView(colors);
        command->colors.resize(packed.size);
        for (size_t i = 0; i < packed.size; ++i) {
            const double c = packed[i];
            if (c == std::trunc(c) && std::abs(c) < 9.0e18) {
                command->colors[i] = std::uint32_t(std::uint64_t(static_cast<std::int64_t>(c)) & 0xffffffffu);
            } else {
                command->colors.resize(i);
                addColor(std::isnan(c) ? Json(nullptr) : Json(c));  // refused
            }
        }
    } else {
        for (const Json& c : colors) addColor(c);
    }
    command->coordinatesType = r.coordinatesType(map);
    r.paint(payload);  // required, though the bars take their own colours
    return command;
}

IndicatorDrawingCommandPtr textAt(const Reader& r, const Json& payload) {
    auto command = std::make_shared<IndicatorDrawingCommandTextAt>();
    command->x = r.number(payload, "x");
    command->y = r.number(payload, "y");
    const auto text = payload.find("text");
    if (text == payload.end() || !text->is_string()) refuse(QStringLiteral("drawTextAt: \"text\" must be a text"));
    command->text = QString::fromStdString(text->get<std::string>());
    command->offset = r.offset(payload, "offset");
    command->textStyle = r.textStyle(r.object(payload, "textStyle"));
    return command;
}

IndicatorDrawingCommandPtr icon(const Reader& r, const Json& payload) {
    auto command = std::make_shared<IndicatorDrawingCommandIcon>();
    command->x = r.number(payload, "x");
    command->y = r.number(payload, "y");
    command->offset = r.offset(payload, "offset");
    const auto codepoint = payload.find("codepoint");
    if (codepoint == payload.end() || !codepoint->is_number_integer())
        refuse(QStringLiteral("drawIcon: \"codepoint\" must be a whole number"));
    command->codepoint = codepoint->get<qint64>();
    command->iconStyle = r.iconStyle(payload);
    return command;
}

}  // namespace

IndicatorDrawingCommandPtr IndicatorMessageDecoder::decode(const QString& channel, const Json& payload) const {
    if (!payload.is_object()) refuse(QStringLiteral("%1: the message must be an object").arg(channel));
    const Reader r(channel, reporting_);
    if (channel == QLatin1String(IndicatorChannel::drawLine)) {
        if (isNullOrAbsent(payload, "y1") || isNullOrAbsent(payload, "y2")) return nullptr;
        return lineLike<IndicatorDrawingCommandLine>(r, payload);
    }
    if (channel == QLatin1String(IndicatorChannel::drawRectangle))
        return lineLike<IndicatorDrawingCommandRectangle>(r, payload);
    if (channel == QLatin1String(IndicatorChannel::drawPath)) {
        auto path = pathLike<IndicatorDrawingCommandPath>(r, payload);
        return path->paintStyle.strokeWidth > 0 ? path : nullptr;
    }
    if (channel == QLatin1String(IndicatorChannel::drawFill)) return pathLike<IndicatorDrawingCommandFill>(r, payload);
    if (channel == QLatin1String(IndicatorChannel::drawHistogram)) return histogram(r, payload);
    if (channel == QLatin1String(IndicatorChannel::drawHLine)) {
        auto line = std::make_shared<IndicatorDrawingCommandHLine>();
        line->y = r.number(payload, "y");
        line->paintStyle = r.paint(payload);
        return line->paintStyle.strokeWidth > 0 ? line : nullptr;
    }
    if (channel == QLatin1String(IndicatorChannel::drawTextAt)) return textAt(r, payload);
    if (channel == QLatin1String(IndicatorChannel::drawIcon)) return icon(r, payload);
    if (channel == QLatin1String(IndicatorChannel::dataframe)) {
        for (const Json& element : r.list(payload, "dataframe")) r.print(textOf(element));
        return nullptr;
    }
    refuse(QStringLiteral("No handler for the channel %1").arg(channel));
}

}  // namespace zt
