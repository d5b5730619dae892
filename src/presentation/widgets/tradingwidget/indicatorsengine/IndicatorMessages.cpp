#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorMessages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <typeinfo>

#include "core/js_engine/JsNumberList.h"
#include "core/math/NumberScan.h"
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

// The numbers of a packed list from the one at `from` on.
JsNumberListView numbersFrom(const JsNumberListView& values, size_t from) {
    from = std::min(from, values.size);
    return {values.bytes + from * sizeof(double), values.size - from};
}

// The first `count` numbers of a packed list.
JsNumberListView firstNumbers(const JsNumberListView& values, size_t count) {
    return {values.bytes, std::min(count, values.size)};
}

// Appends the colours of the packed list's numbers from the first as long as each is a whole
// number well within the integers' range (as a colour read from JSON is), in one tight pass; how
// many it took.
size_t wholeColors(const JsNumberListView& values, std::vector<std::uint32_t>& out) {
    const size_t at = out.size();
    out.resize(at + values.size);
    std::uint32_t* colors = out.data() + at;
    size_t i = 0;
    for (; i < values.size; ++i) {
        const double c = values[i];
        // The bound rules out NaN and what does not fit first.
        if (!(std::abs(c) < 9.0e18)) break;
        const auto whole = static_cast<std::int64_t>(c);
        if (double(whole) != c) break;
        colors[i] = std::uint32_t(std::uint64_t(whole) & 0xffffffffu);
    }
    out.resize(at + i);
    return i;
}

// Numbers read at once: each block is looked over while it is at hand.
constexpr size_t kReadBlock = 512;

// Whether a list read is the earlier one's, number for number and bit for bit: yes, no, or not
// known (read as JSON, or a null changed what it draws).
enum class Alike { yes, no, unknown };

// The earlier primitive's list, as doubles, to compare with while a list is read.
struct EarlierList {
    const double* numbers = nullptr;
    size_t count = 0;
};

// How many numbers at the end are compared before a list is compared whole: a live series changes
// at its end.
constexpr size_t kEndCompared = 32;

// Appends a packed list's numbers as values of T, a type made of doubles, up to the first block
// that holds a null: how many numbers it took (all of them when none does). The list is read once;
// given `forward`, that tells besides whether the numbers `stride` apart go forward (false when one
// is a null), and given `alike`, whether they are the earlier list's: when the two end alike, each
// block is compared while it is at hand.
template <typename T>
size_t appendUpToNull(std::vector<T>& out, const JsNumberListView& values, size_t stride = 1, bool* forward = nullptr,
                      EarlierList earlier = {}, Alike* alike = nullptr) {
    static_assert(sizeof(T) % sizeof(double) == 0 && std::is_trivially_copyable_v<T>);
    static_assert(kReadBlock % (sizeof(T) / sizeof(double)) == 0 && kReadBlock % 2 == 0);
    bool comparing = false;
    if (alike) {
        const size_t end = std::min(kEndCompared, values.size);
        comparing = earlier.numbers && earlier.count == values.size &&
                    std::memcmp(values.bytes + (values.size - end) * sizeof(double), earlier.numbers + (values.size - end),
                                end * sizeof(double)) == 0;
        *alike = !earlier.numbers ? Alike::unknown : comparing ? Alike::yes : Alike::no;
    }
    double last = -std::numeric_limits<double>::infinity();
    bool ahead = true;
    for (size_t at = 0; at < values.size; at += kReadBlock) {
        const JsNumberListView block = firstNumbers(numbersFrom(values, at), kReadBlock);
        const size_t before = out.size();
        out.resize(before + block.size * sizeof(double) / sizeof(T));
        auto* to = reinterpret_cast<double*>(out.data() + before);
        const bool finite = forward ? NumberScan::copyFiniteNotingForward(block.bytes, block.size, to, stride, last, ahead)
                                    : NumberScan::copyFinite(block.bytes, block.size, to);
        if (!finite) {
            out.resize(before);
            if (forward) *forward = false;
            // The list then draws other than its numbers, one for one: the whole primitive is compared.
            if (alike) *alike = Alike::unknown;
            return at;
        }
        if (comparing && std::memcmp(to, earlier.numbers + at, block.size * sizeof(double)) != 0) {
            comparing = false;
            *alike = Alike::no;
        }
    }
    if (forward) *forward = ahead;
    return values.size;
}

template <typename T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// Whether the last values of two lists of one length hold the same bits: a live series changes at
// its end, so that lists are told apart there before they are compared whole.
template <typename T>
bool sameEnd(const std::vector<T>& a, const std::vector<T>& b) {
    const size_t n = std::min({kEndCompared, a.size(), b.size()});
    return a.size() == b.size() && (n == 0 || std::memcmp(a.data() + a.size() - n, b.data() + b.size() - n, n * sizeof(T)) == 0);
}

static_assert(sizeof(QPointF) == 2 * sizeof(double) && std::is_trivially_copyable_v<QPointF>,
              "points are copied as pairs of doubles");

// The reading of one message.
class Reader {
public:
    Reader(const QString& channel, const IndicatorMessageDecoder::Reporting& reporting,
           const IndicatorMessageReuse* reuse = nullptr)
        : channel_(channel), reporting_(reporting), reuse_(reuse) {}

    // What the lists read so far tell of the earlier primitive's: all alike, one not, or not known.
    Alike lists() const { return lists_; }
    void listRead(Alike found) const {
        if (lists_ != Alike::no && found != Alike::yes) lists_ = found;
    }

    // The earlier primitive as a T, while the lists read so far may still be alike.
    template <typename T>
    const T* earlier() const {
        if (!reuse_ || lists_ == Alike::no) return nullptr;
        return dynamic_cast<const T*>(reuse_->earlier.get());
    }


    // An empty list with room for `count` values: the smallest spare that has it, for a long one.
    template <typename T>
    std::vector<T> room(std::vector<std::vector<T>> IndicatorListSpares::*kind, size_t count) const {
        std::vector<T> out;
        if (reuse_ && reuse_->spares && count >= IndicatorListSpares::kSmallest) {
            const std::lock_guard<std::mutex> lock(reuse_->spares->mutex);
            auto& spares = (*reuse_->spares).*kind;
            auto best = spares.end();
            for (auto it = spares.begin(); it != spares.end(); ++it)
                if (it->capacity() >= count && (best == spares.end() || it->capacity() < best->capacity())) best = it;
            if (best != spares.end()) {
                out = std::move(*best);
                spares.erase(best);
                out.clear();
            }
        }
        // A long list made anew has room for a few more values: the next run's, a bar longer, fits in it.
        out.reserve(count >= IndicatorListSpares::kSmallest && out.capacity() < count ? count + count / 64 : count);
        return out;
    }

    // A new primitive, whose lists are left to the spares when it goes.
    template <typename T>
    std::shared_ptr<T> make() const {
        if (!reuse_ || !reuse_->spares) return std::make_shared<T>();
        return std::shared_ptr<T>(new T, [spares = std::weak_ptr<IndicatorListSpares>(reuse_->spares)](T* command) {
            if (const auto kept = spares.lock()) kept->keep(*command);
            delete command;
        });
    }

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
    // Given `forward`, tells whether they are known to go forward (each finite, none below the one
    // before); false when that is not known.
    // Given `earlier`, the list is compared with it (see lists()).
    std::vector<double> numbers(const Json& list, const QString& what, bool* forward = nullptr,
                                const std::vector<double>* earlier = nullptr) const {
        std::vector<double> out;
        if (forward) *forward = false;
        if (!isJsNumberList(list)) {
            listRead(Alike::unknown);
            out.reserve(list.size());
            for (const Json& value : list) out.push_back(number(value, what));
            return out;
        }
        const JsNumberListView packed = jsNumberListView(list);
        out = room(&IndicatorListSpares::numbers, packed.size);
        Alike alike = Alike::unknown;
        const size_t clean =
            appendUpToNull(out, packed, 1, forward, earlier ? EarlierList{earlier->data(), earlier->size()} : EarlierList{}, &alike);
        listRead(alike);
        if (clean == packed.size) return out;
        // The rest, by the number rule.
        const JsNumberListView rest = numbersFrom(packed, clean);
        for (size_t i = 0; i < rest.size; ++i) {
            const double value = rest[i];
            out.push_back(std::isfinite(value) ? value : number(Json(nullptr), what));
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

    // Pairs x, y of a flat list; a pair whose y is null is left out. Given `forward`, as numbers().
    std::vector<QPointF> points(const Json& list, bool* forward = nullptr, const std::vector<QPointF>* earlier = nullptr) const {
        if (forward) *forward = false;
        if (isJsNumberList(list)) return packedPoints(jsNumberListView(list), forward, earlier);
        listRead(Alike::unknown);
        if (list.size() % 2 != 0) refuse(QStringLiteral("%1: the points must come in pairs").arg(channel_));
        std::vector<QPointF> out;
        out.reserve(list.size() / 2);
        for (size_t i = 0; i < list.size(); i += 2) {
            if (list[i + 1].is_null()) continue;
            out.emplace_back(number(list[i], QStringLiteral("x")), number(list[i + 1], QStringLiteral("y")));
        }
        return out;
    }

    std::vector<QPointF> packedPoints(const JsNumberListView& values, bool* forward, const std::vector<QPointF>* earlier) const {
        if (values.size % 2 != 0) refuse(QStringLiteral("%1: the points must come in pairs").arg(channel_));
        std::vector<QPointF> out = room(&IndicatorListSpares::points, values.size / 2);
        // Pairs of doubles, as the points hold them.
        Alike alike = Alike::unknown;
        const EarlierList besides =
            earlier ? EarlierList{reinterpret_cast<const double*>(earlier->data()), earlier->size() * 2} : EarlierList{};
        const size_t clean = appendUpToNull(out, values, 2, forward, besides, &alike);
        listRead(alike);
        if (clean == values.size) return out;
        // The rest, without the points of a null y.
        const JsNumberListView rest = numbersFrom(values, clean);
        for (size_t i = 0; i < rest.size; i += 2) {
            const double y = rest[i + 1];
            if (!std::isfinite(y)) continue;
            const double x = rest[i];
            out.emplace_back(std::isfinite(x) ? x : number(Json(nullptr), QStringLiteral("x")), y);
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
    const IndicatorMessageReuse* reuse_;
    mutable Alike lists_ = Alike::yes;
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
    auto command = r.template make<T>();
    bool forward = false;
    const auto* earlier = r.template earlier<IndicatorDrawingCommandPath>();
    command->points = r.points(r.list(path, "points"), &forward, earlier ? &earlier->points : nullptr);
    command->coordinatesType = r.coordinatesType(path);
    if (forward) command->noteTimesGoForward();  // found while they were read: not looked through again
    command->paintStyle = r.paint(payload);
    return command;
}

IndicatorDrawingCommandPtr histogram(const Reader& r, const Json& payload) {
    const Json& map = r.object(payload, "histogram");
    auto command = r.make<IndicatorDrawingCommandHistogram>();
    bool forward = false;
    const auto* earlier = r.earlier<IndicatorDrawingCommandHistogram>();
    command->points = r.numbers(r.list(map, "points"), QStringLiteral("x"), &forward, earlier ? &earlier->points : nullptr);
    earlier = r.earlier<IndicatorDrawingCommandHistogram>();
    command->highs = r.numbers(r.list(map, "highs"), QStringLiteral("high"), nullptr, earlier ? &earlier->highs : nullptr);
    const Json& colors = r.list(map, "colors");
    auto addColor = [&command](const Json& c) {
        const auto color = argbOf(c);
        if (!color) refuse(QStringLiteral("drawHistogram: a colour must be a whole number, not %1").arg(textOf(c)));
        command->colors.push_back(*color);
    };
    if (isJsNumberList(colors)) {
        // Read as JSON would give each: whole numbers as integers, the rest as they are.
        const JsNumberListView packed = jsNumberListView(colors);
        command->colors = r.room(&IndicatorListSpares::colors, packed.size);
        const size_t whole = wholeColors(packed, command->colors);
        for (size_t i = whole; i < packed.size; ++i) {
            const double c = packed[i];
            // A whole number within the integers' range (the bound rules out NaN first).
            const std::int64_t whole = std::abs(c) < 9.0e18 ? static_cast<std::int64_t>(c) : 0;
            if (std::abs(c) < 9.0e18 && double(whole) == c)
                command->colors.push_back(std::uint32_t(std::uint64_t(whole) & 0xffffffffu));
            else
                addColor(std::isfinite(c) ? Json(c) : Json(nullptr));  // refused
        }
        // Colours are compared as they are drawn, while the other lists are alike.
        earlier = r.earlier<IndicatorDrawingCommandHistogram>();
        r.listRead(!earlier ? Alike::unknown
                   : sameEnd(command->colors, earlier->colors) && sameBits(command->colors, earlier->colors) ? Alike::yes
                                                                                                             : Alike::no);
    } else {
        r.listRead(Alike::unknown);
        for (const Json& c : colors) addColor(c);
    }
    command->coordinatesType = r.coordinatesType(map);
    if (forward) command->noteTimesGoForward();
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

IndicatorDrawingCommandPtr decodeWith(const Reader& r, const QString& channel, const Json& payload) {
    if (!payload.is_object()) refuse(QStringLiteral("%1: the message must be an object").arg(channel));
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

bool sameOffset(const std::optional<SDKOffset>& a, const std::optional<SDKOffset>& b) {
    if (!a || !b) return a.has_value() == b.has_value();
    return a->dx == b->dx && a->dy == b->dy && a->coordinatesType == b->coordinatesType;
}

bool samePaint(const IndicatorPaint& a, const IndicatorPaint& b) {
    return a.strokeWidth == b.strokeWidth && a.color == b.color;
}

template <typename T>
bool sameLineLike(const T& a, const T& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 && sameOffset(a.offset1, b.offset1) &&
           sameOffset(a.offset2, b.offset2) && samePaint(a.paintStyle, b.paintStyle);
}

// Whether two primitives of one decoder draw the same: same kind and values, their lists compared
// bit for bit (the ends of all of them first) unless they are known alike.
bool sameDrawing(const IndicatorDrawingCommand& a, const IndicatorDrawingCommand& b, bool compareLists) {
    if (typeid(a) != typeid(b)) return false;
    if (const auto* path = dynamic_cast<const IndicatorDrawingCommandPath*>(&a)) {
        const auto& other = static_cast<const IndicatorDrawingCommandPath&>(b);
        return samePaint(path->paintStyle, other.paintStyle) && path->coordinatesType == other.coordinatesType &&
               (!compareLists || (sameEnd(path->points, other.points) && sameBits(path->points, other.points)));
    }
    if (const auto* bars = dynamic_cast<const IndicatorDrawingCommandHistogram*>(&a)) {
        const auto& other = static_cast<const IndicatorDrawingCommandHistogram&>(b);
        return bars->coordinatesType == other.coordinatesType &&
               (!compareLists || (sameEnd(bars->highs, other.highs) && sameEnd(bars->colors, other.colors) &&
                                  sameEnd(bars->points, other.points) && sameBits(bars->highs, other.highs) &&
                                  sameBits(bars->colors, other.colors) && sameBits(bars->points, other.points)));
    }
    if (const auto* line = dynamic_cast<const IndicatorDrawingCommandHLine*>(&a)) {
        const auto& other = static_cast<const IndicatorDrawingCommandHLine&>(b);
        return line->y == other.y && samePaint(line->paintStyle, other.paintStyle);
    }
    if (const auto* line = dynamic_cast<const IndicatorDrawingCommandLine*>(&a))
        return sameLineLike(*line, static_cast<const IndicatorDrawingCommandLine&>(b));
    if (const auto* box = dynamic_cast<const IndicatorDrawingCommandRectangle*>(&a))
        return sameLineLike(*box, static_cast<const IndicatorDrawingCommandRectangle&>(b));
    if (const auto* text = dynamic_cast<const IndicatorDrawingCommandTextAt*>(&a)) {
        const auto& other = static_cast<const IndicatorDrawingCommandTextAt&>(b);
        const IndicatorTextStyle &x = text->textStyle, &y = other.textStyle;
        return text->x == other.x && text->y == other.y && text->text == other.text &&
               sameOffset(text->offset, other.offset) && x.fontSize == y.fontSize && x.color == y.color &&
               x.bold == y.bold && x.italic == y.italic;
    }
    if (const auto* icon = dynamic_cast<const IndicatorDrawingCommandIcon*>(&a)) {
        const auto& other = static_cast<const IndicatorDrawingCommandIcon&>(b);
        return icon->x == other.x && icon->y == other.y && icon->codepoint == other.codepoint &&
               sameOffset(icon->offset, other.offset) && icon->iconStyle.size == other.iconStyle.size &&
               icon->iconStyle.color == other.iconStyle.color;
    }
    return false;
}

}  // namespace

void IndicatorListSpares::keep(IndicatorDrawingCommand& command) {
    // Only long lists are worth keeping.
    const std::lock_guard<std::mutex> lock(mutex);
    auto keepList = [](auto& spares, auto& list) {
        if (list.capacity() < kSmallest) return;
        if (spares.size() < kMaxEach) {
            spares.push_back(std::move(list));
            return;
        }
        // Full: a roomier list takes the place of the smallest, which lists grown past it no longer fit in.
        const auto smallest = std::min_element(spares.begin(), spares.end(),
                                               [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); });
        if (smallest->capacity() < list.capacity()) *smallest = std::move(list);
    };
    if (auto* path = dynamic_cast<IndicatorDrawingCommandPath*>(&command)) {
        keepList(points, path->points);
    } else if (auto* bars = dynamic_cast<IndicatorDrawingCommandHistogram*>(&command)) {
        keepList(numbers, bars->points);
        keepList(numbers, bars->highs);
        keepList(colors, bars->colors);
    }
}

IndicatorDrawingCommandPtr IndicatorMessageDecoder::decode(const QString& channel, const Json& payload) const {
    const Reader r(channel, reporting_);
    return decodeWith(r, channel, payload);
}

IndicatorDrawingCommandPtr IndicatorMessageDecoder::decode(const QString& channel, const Json& payload,
                                                           IndicatorMessageReuse& reuse) const {
    reuse.sameAsEarlier = false;
    const Reader r(channel, reporting_, &reuse);
    IndicatorDrawingCommandPtr command = decodeWith(r, channel, payload);
    reuse.sameAsEarlier = command && reuse.earlier && r.lists() != Alike::no &&
                          sameDrawing(*command, *reuse.earlier, r.lists() == Alike::unknown);
    return command;
}

}  // namespace zt
