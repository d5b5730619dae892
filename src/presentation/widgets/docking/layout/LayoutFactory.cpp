/*
 * Reads layout text into a tree of docking areas. buildRoot picks a version reader by the text's
 * prefix. readV1 then tokenizes the rest into one AreaConfig per area, numbered from 1, and checks
 * that the child links form a tree. Build walks the records from area 1 downward and asks the
 * AreaBuilder for each item, row, column and tabs area. Any argument error the areas raise is
 * turned into a DockingStateError, so every bad text fails the same way.
 */
#include "presentation/widgets/docking/layout/LayoutFactory.h"

#include <algorithm>
#include <unordered_set>

#include "presentation/widgets/docking/layout/DockingErrors.h"
#include "presentation/widgets/docking/layout/Tokenizer.h"

namespace zt::LayoutFactory {

namespace {

QString number(qint64 value) { return QString::number(value); }

// A pane value; empty is absent. A finite length beyond the largest widget is held at it.
std::optional<double> readValue(Tokenizer& tokens, const QString& message) {
    QStringView token = tokens.removeFirstToken(message, u';');
    if (token.isEmpty()) return std::nullopt;
    // A token that is not a layout number, such as "abc", raises with the caller's message, which
    // names which of the four values failed.
    auto value = readLayoutNumber(token);
    if (!value) throw DockingStateError(message);
    return std::min(*value, maxPaneLength);
}

bool readFlag(QStringView token, const QString& message) {
    // Only a single capital T or F is accepted; "true" or "t" raise.
    if (token == u"T") return true;
    if (token == u"F") return false;
    throw DockingStateError(message);
}

// True when any UTF-16 surrogate in the id is not part of a high-then-low pair: a high at the end,
// a high followed by a non-low, or a low on its own.
bool isLoneSurrogatePart(QStringView id) {
    for (qsizetype i = 0; i < id.size(); ++i) {
        if (id[i].isHighSurrogate()) {
            if (i + 1 >= id.size() || !id[i + 1].isLowSurrogate()) return true;
            // Skips the low half of the pair just checked.
            ++i;
        } else if (id[i].isLowSurrogate()) {
            return true;
        }
    }
    return false;
}

AreaConfig readArea(Tokenizer& tokens, int i) {
    const QString at = QStringLiteral("Error reading area ") + number(i);
    AreaConfig config;
    const QString indexMessage = QStringLiteral("The area index could not be identified: ") + number(i);
    // Each record opens with its index, ended by "(", and that index must equal its position. For
    // example, index 3 in the second record raises "Unexpected index: 3".
    auto index = readLayoutInt(tokens.removeFirstToken(indexMessage, u'('));
    if (!index) throw DockingStateError(indexMessage);
    if (*index != i) throw DockingStateError(QStringLiteral("Unexpected index: ") + number(*index));
    QStringView kind = tokens.removeFirstToken(QStringLiteral("The area acronym could not be identified."), u';');
    // The id is read by its length rather than up to a separator, so an id may itself contain ";",
    // "(" or ",".
    const int idLength = tokens.removeFirstRequiredInt(at + QStringLiteral(". Not found: id length."), u';');
    auto id = tokens.removeCharacters(idLength);
    if (!id || isLoneSurrogatePart(*id)) throw DockingStateError(at + QStringLiteral(". Not found: id."));
    config.idText = id->toString();
    tokens.removeFirstCharacter();  // the writer's ";"
    // Four pane values in fixed order: weight, size, min, max. Each one is ended by ";" and left
    // empty when absent.
    config.pane.flex = readValue(tokens, QStringLiteral("Invalid weight."));
    config.pane.size = readValue(tokens, QStringLiteral("Invalid size."));
    config.pane.min = readValue(tokens, QStringLiteral("Invalid min."));
    config.pane.max = readValue(tokens, QStringLiteral("Invalid max."));
    // An item ends after its maximized flag and ")". Rows and columns go straight to their child
    // list, and tabs read a maximized flag and a selected index first.
    if (kind == u"I") {
        const QString message = at + QStringLiteral(". Not found: maximized.");
        config.maximized = readFlag(tokens.removeFirstToken(message, u')'), message);
    } else if (kind == u"R" || kind == u"C") {
        config.kind = kind == u"R" ? DockingAreaKind::row : DockingAreaKind::column;
        config.children = tokens.removeChildrenIndexes();
    } else if (kind == u"T") {
        config.kind = DockingAreaKind::tabs;
        const QString syntax = QStringLiteral("Unrecognized syntax.");
        config.maximized = readFlag(tokens.removeFirstToken(syntax, u';'), syntax);
        config.selectedIndex = tokens.removeFirstRequiredInt(QStringLiteral("Error reading tabs selectedIndex"), u';');
        config.children = tokens.removeChildrenIndexes();
    } else {
        // Any other kind raises, a lower-case letter among them.
        throw DockingStateError(QStringLiteral("Invalid area acronym: ") + quotedPiece(kind));
    }
    return config;
}

// Every child comes after its parent and is named once, so the records form a tree.
void checkChildren(const std::vector<AreaConfig>& records) {
    // A record that no parent names is read but never built, since Build starts at area 1 and
    // follows only children.
    std::vector<bool> named(records.size(), false);
    for (size_t i = 1; i < records.size(); ++i) {
        for (int child : records[i].children) {
            // A child's index must exceed its parent's, which rules out loops. If area 2 names
            // area 3 and area 3 names area 2, the second link raises here. Negative indexes fail
            // here too.
            if (child <= static_cast<int>(i))
                throw DockingStateError(QStringLiteral("Area ") + number(static_cast<qint64>(i)) +
                                        QStringLiteral(" names area ") + number(child) +
                                        QStringLiteral(" as a child; a child must come after its parent."));
            if (child >= static_cast<int>(records.size())) continue;  // refused when built
            // Without this check, one record could be built twice under two parents.
            if (named[child])
                throw DockingStateError(QStringLiteral("Area ") + number(child) + QStringLiteral(" is named as a child more than once."));
            named[child] = true;
        }
    }
}

// Turns the records into areas depth-first, children before their parent, so each parent is handed
// finished children.
class Build {
public:
    Build(const std::vector<AreaConfig>& records, AreaBuilder& builder, const LayoutParser& parser)
        : records_(records), builder_(builder), parser_(parser) {}

    DockingAreaPtr area(int index, int depth) {
        // Area 1 starts at depth 1 and each child adds one, so the chain row, tabs, item reaches
        // depth 3.
        if (depth > maxDepth)
            throw DockingStateError(QStringLiteral("The layout is nested deeper than %1 levels.").arg(maxDepth));
        // Raises for a child index past the last record, the case checkChildren leaves for here.
        const AreaConfig& config = getArea(records_, index);
        // The parser turns the id text into an id before the builder sees it.
        const AreaValues values{parser_.stringToId(config.idText), config.pane};
        if (config.kind == DockingAreaKind::item) return item(index, values, config.maximized);
        std::vector<DockingAreaPtr> children;
        children.reserve(config.children.size());
        for (int child : config.children) children.push_back(area(child, depth + 1));
        DockingAreaPtr built = parent(config, values, std::move(children));
        if (!built) throw DockingStateError(QStringLiteral("The area builder made no area for area ") + number(index));
        return built;
    }

private:
    DockingAreaPtr item(int index, const AreaValues& values, bool maximized) {
        DockingItemPtr item = builder_.buildDockingItem(values, maximized);
        if (!item) throw DockingStateError(QStringLiteral("The area builder made no item for area ") + number(index));
        // An item whose layoutId is not -1 already belongs to a tree. built_ catches the builder
        // returning the same item for two areas of this text.
        if (item->layoutId() != -1 || item->disposed() || !built_.insert(item.get()).second)
            throw DockingStateError(QStringLiteral("The area builder gave area ") + number(index) +
                                    QStringLiteral(" an item that is already in use."));
        return item;
    }

    DockingAreaPtr parent(const AreaConfig& config, const AreaValues& values, std::vector<DockingAreaPtr> children) {
        switch (config.kind) {
        // Rows and columns get the built children as they are; a null result is caught by area.
        case DockingAreaKind::row: return builder_.buildDockingRow(children, values);
        case DockingAreaKind::column: return builder_.buildDockingColumn(children, values);
        default: break;
        }
        std::vector<DockingItemPtr> items;
        items.reserve(children.size());
        for (auto& child : children) {
            // A tabs area may hold only items, so a row, column or tabs record named under tabs is
            // refused here.
            if (child->kind() != DockingAreaKind::item)
                throw DockingStateError(QStringLiteral("A tabs area can hold only items."));
            items.push_back(std::static_pointer_cast<DockingItem>(child));
        }
        return builder_.buildDockingTabs(std::move(items), values, config.maximized, config.selectedIndex);
    }

    const std::vector<AreaConfig>& records_;
    AreaBuilder& builder_;
    const LayoutParser& parser_;
    // Items handed out so far, by address, for the duplicate check.
    std::unordered_set<const DockingItem*> built_;
};

using Reader = std::vector<AreaConfig> (*)(QStringView rest);
// A version prefix paired with the reader of the text after it.
struct Version {
    QStringView mark;
    Reader read;
};
// Every version ever written, each with its reader.
constexpr Version versions[] = {{u"V1:", &readV1}};

}  // namespace

std::vector<AreaConfig> readV1(QStringView rest) {
    Tokenizer tokens(rest);
    // The area count comes first, ended by ":". With a count of 0 the loop is skipped, any further
    // text raises, and the result holds only the placeholder, which buildRoot turns into an empty
    // layout.
    const int n = tokens.removeFirstRequiredInt(QStringLiteral("The number of areas could not be identified."), u':');
    if (n > maxAreas) throw DockingStateError(QStringLiteral("The layout has more than %1 areas.").arg(maxAreas));
    std::vector<AreaConfig> records;
    records.reserve(static_cast<size_t>(n) + 1);
    records.emplace_back();  // index 0 names no area
    for (int i = 1; i <= n; ++i) {
        records.push_back(readArea(tokens, i));
        // Records are separated by "," with none after the last one. A trailing "," is left in the
        // text and raises at the end check below.
        if (i < n) {
            auto separator = tokens.removeFirstCharacter();
            if (!separator) throw DockingStateError(QStringLiteral("Insufficient characters."));
            if (*separator != u',') throw DockingStateError(QStringLiteral("Unrecognized syntax. Area separator not found."));
        }
    }
    if (tokens.isNotEmpty()) throw DockingStateError(QStringLiteral("Unrecognized syntax: ") + quotedPiece(tokens.rest()));
    // The tree check runs only once the whole text has been read.
    checkChildren(records);
    return records;
}

const AreaConfig& getArea(const std::vector<AreaConfig>& records, int index) {
    // Index 0, the placeholder, is refused like any out-of-range index.
    if (index < 1 || index >= static_cast<int>(records.size()))
        throw DockingStateError(QStringLiteral("Area index not found: ") + number(index));
    return records[index];
}

DockingAreaPtr buildRoot(AreaBuilder& builder, const QString& text, const LayoutParser& parser) {
    // The length is checked before any parsing.
    if (text.size() > maxTextLength) throw DockingStateError(QStringLiteral("The layout text is longer than 1 MB."));
    const Version* version = nullptr;
    // Every prefix is tried and the last match wins.
    for (const Version& v : versions)
        if (text.startsWith(v.mark)) version = &v;
    if (!version) {
        // A text that starts with "V" but has no known mark is called unsupported; any other text
        // is called unidentifiable.
        throw DockingStateError(text.startsWith(u'V') ? QStringLiteral("Unsupported layout version.")
                                                      : QStringLiteral("Unable to identify layout version."));
    }
    const auto records = version->read(QStringView(text).sliced(version->mark.size()));
    // Only the placeholder was read, so the layout is empty and the root is null.
    if (records.size() == 1) return nullptr;
    try {
        // Building starts from area 1 at depth 1.
        return Build(records, builder, parser).area(1, 1);
    } catch (const DockingArgumentError& refused) {
        // The areas refused what was read: an error of the text like any other.
        throw DockingStateError(refused.message());
    }
}

}  // namespace zt::LayoutFactory
