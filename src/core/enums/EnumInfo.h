#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zt {

// Names of the members of an enumeration declared with ZT_ENUM, in declaration order.
// A member spelled with a trailing underscore (a C++ keyword) is named without it.
template <typename E>
class EnumInfo {
public:
    EnumInfo(std::string_view typeName, std::string_view memberList) : typeName_(typeName) {
        std::string current;
        auto flush = [&] {
            while (!current.empty() && current.back() == '_') current.pop_back();
            if (!current.empty()) names_.push_back(current);
            current.clear();
        };
        for (char ch : memberList) {
            if (ch == ',') flush();
            else if (ch != ' ' && ch != '\n' && ch != '\t') current.push_back(ch);
        }
        flush();
        for (size_t i = 0; i < names_.size(); ++i) values_.push_back(static_cast<E>(i));
    }

    const std::string& typeName() const { return typeName_; }
    const std::vector<E>& values() const { return values_; }
    const std::string& name(E value) const { return names_.at(static_cast<size_t>(value)); }
    // "OrderSide.buy"
    std::string text(E value) const { return typeName_ + "." + name(value); }
    std::optional<E> parse(std::string_view name) const {
        for (size_t i = 0; i < names_.size(); ++i)
            if (names_[i] == name) return static_cast<E>(i);
        return std::nullopt;
    }

private:
    std::string typeName_;
    std::vector<std::string> names_;
    std::vector<E> values_;
};

template <typename E>
const EnumInfo<E>& enumInfoOf() {
    return enumInfo(E{});
}

template <typename E>
const std::string& enumName(E value) {
    return enumInfo(E{}).name(value);
}

}  // namespace zt

// Declares an enumeration with plain members and the table of their names.
#define ZT_ENUM(Name, ...)                                              \
    enum class Name { __VA_ARGS__ };                                    \
    inline const ::zt::EnumInfo<Name>& enumInfo(Name) {                 \
        static const ::zt::EnumInfo<Name> info(#Name, #__VA_ARGS__);    \
        return info;                                                    \
    }
