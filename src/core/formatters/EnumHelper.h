#pragma once

#include <QString>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/enums/EnumInfo.h"

namespace zt {

namespace detail {
inline std::string lowerAscii(std::string text) {
    for (char& ch : text)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return text;
}
}  // namespace detail

// Two-way mapping between the members of an enumeration and the texts of a broker
// interface. Each member is written as the first of its texts and read from any of them or
// from its own name, ignoring case; unknown texts read as the default member.
template <typename E>
class EnumHelper {
public:
    EnumHelper(const std::vector<E>& members, E defaultMember, const std::map<E, std::vector<std::string>>& mappings = {})
        : default_(defaultMember) {
        for (E member : members) {
            auto found = mappings.find(member);
            std::vector<std::string> texts = found != mappings.end() ? found->second : std::vector<std::string>{};
            const std::string& name = enumName(member);
            bool hasName = false;
            for (const auto& text : texts) hasName = hasName || detail::lowerAscii(text) == detail::lowerAscii(name);
            if (!hasName) texts.push_back(name);
            for (const auto& text : texts) lookup_[detail::lowerAscii(text)] = member;  // later members win
            mappings_[member] = std::move(texts);
        }
    }
    // All members of the enumeration.
    EnumHelper(E defaultMember, const std::map<E, std::vector<std::string>>& mappings = {})
        : EnumHelper(enumInfoOf<E>().values(), defaultMember, mappings) {}

    std::string toStringValue(E member) const {
        auto found = mappings_.find(member);
        if (found == mappings_.end() || found->second.empty()) return enumName(member);
        return found->second.front();
    }
    std::optional<std::string> toStringValue(std::optional<E> member) const {
        if (!member) return std::nullopt;
        return toStringValue(*member);
    }

    E parse(const std::string& text) const {
        auto found = lookup_.find(detail::lowerAscii(text));
        return found != lookup_.end() ? found->second : default_;
    }
    E parse(const std::optional<std::string>& text) const { return text ? parse(*text) : default_; }
    E parse(const char* text) const { return text ? parse(std::string(text)) : default_; }
    E parse(const QString& text) const { return parse(text.toStdString()); }

    E defaultMember() const { return default_; }
    const std::map<E, std::vector<std::string>>& mappings() const { return mappings_; }

private:
    E default_;
    std::map<std::string, E> lookup_;
    std::map<E, std::vector<std::string>> mappings_;
};

}  // namespace zt
