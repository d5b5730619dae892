/*
 * Recognises the property declarations of an indicator script with a backtracking
 * recursive-descent parser over text_. match stores the script and clears two caches that are
 * valid only for that text: comments_, the ends of block comments by start position, and lineEnd_,
 * the span of the last line comment. Each rule takes a position by reference and moves it only on
 * success, working on a copy q until then, so a failed alternative leaves its caller where it was.
 * token wraps a recogniser with hiddenStuff on both sides, so white space and comments may stand
 * between any two tokens but never inside one.
 */
#include "services/indicators/PropertiesGrammarDefinition.h"

#include <cstring>

namespace zt {

namespace {

// ASCII only: letters and digits outside that range never start or continue an identifier or a
// number.
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isWordCharacter(QChar c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == u'_'; }

// Tab through carriage return, space, and the other Unicode white-space code points, including the
// byte-order mark. Each counts as one character between tokens.
bool isVisibleWhitespace(char16_t c) {
    return (c >= 0x0009 && c <= 0x000D) || c == 0x0020 || c == 0x0085 || c == 0x00A0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000 || c == 0xFEFF;
}

}  // namespace

std::vector<GrammarDeclaration> PropertiesGrammarDefinition::match(const QString& script) {
    // The caches hold positions in text_, so they must be emptied for every new script; a stale
    // entry would make a comment end in the wrong place.
    text_ = script;
    comments_.clear();
    lineEnd_.reset();
    Pos p = 0;
    return compilationUnit(p);
}

// Repeated topLevelDefinition. The characters after the last declaration are passed over as
// well, so the unit always reaches the end of the input; a script without declarations yields
// nothing.
std::vector<GrammarDeclaration> PropertiesGrammarDefinition::compilationUnit(Pos& p) {
    std::vector<GrammarDeclaration> found;
    while (auto declaration = topLevelDefinition(p)) found.push_back(std::move(*declaration));
    p = text_.size();
    return found;
}

// The characters at which no property begins, then one property. (The characters after it,
// up to the next property, are the leading characters of the next definition.)
std::optional<GrammarDeclaration> PropertiesGrammarDefinition::topLevelDefinition(Pos& p) {
    // Every start position is tried in turn, so a declaration is found anywhere in the script,
    // even inside a comment or string of the script's own language.
    for (Pos at = p; at < text_.size(); ++at) {
        // Each attempt gets its own copy, so a failed one does not move at.
        Pos end = at;
        if (auto found = property(end)) {
            p = end;
            return found;
        }
    }
    return std::nullopt;
}

std::optional<GrammarDeclaration> PropertiesGrammarDefinition::property(Pos& p) {
    // Every keyword starts so; most positions fail here.
    if (!literal(p, "Property.")) return std::nullopt;
    // The check above does not advance p, so each production is given p at the "P" of "Property.".
    // The first production that succeeds wins, so the order of this list decides between keywords
    // that share a prefix.
    for (auto production : {&PropertiesGrammarDefinition::propertyBool, &PropertiesGrammarDefinition::propertyOptions,
                            &PropertiesGrammarDefinition::propertyFill, &PropertiesGrammarDefinition::propertyLine,
                            &PropertiesGrammarDefinition::propertyColor, &PropertiesGrammarDefinition::propertyInt,
                            &PropertiesGrammarDefinition::propertyDouble, &PropertiesGrammarDefinition::propertyString}) {
        if (auto found = (this->*production)(p)) return found;
    }
    return std::nullopt;
}

std::optional<GrammarDeclaration> PropertiesGrammarDefinition::declaration(Pos& p, const char* keyword) {
    // The keyword is matched with literal, not token, so no white space is skipped before it;
    // topLevelDefinition's scan over every position makes that unnecessary. The declaration's name
    // is the keyword itself, whatever white space surrounds it.
    auto afterKeyword = literal(p, keyword);
    if (!afterKeyword) return std::nullopt;
    Pos q = *afterKeyword;
    auto parameters = functionParams(q);
    if (!parameters) return std::nullopt;
    p = q;
    return GrammarDeclaration{QString::fromLatin1(keyword), std::move(*parameters)};
}

std::optional<std::vector<GrammarParam>> PropertiesGrammarDefinition::functionParams(Pos& p) {
    Pos q = p;
    // A list of at least one parameter is tried first. Empty parentheses fail that attempt and are
    // taken by the second one, which restarts from p. "(1,)" fails both: the tail after the comma
    // does not parse, so ")" is looked for at the ",".
    if (token(q, "(")) {
        if (auto list = params(q); list && token(q, ")")) {
            p = q;
            return list;
        }
    }
    q = p;
    if (token(q, "(") && token(q, ")")) {
        p = q;
        return std::vector<GrammarParam>{};
    }
    return std::nullopt;
}

std::optional<std::vector<GrammarParam>> PropertiesGrammarDefinition::params(Pos& p) {
    Pos q = p;
    auto first = param(q);
    if (!first) return std::nullopt;
    std::vector<GrammarParam> list{std::move(*first)};
    while (auto next = paramTail(q)) list.push_back(std::move(*next));
    p = q;
    return list;
}

// A tail that does not parse leaves p before its comma.
std::optional<GrammarParam> PropertiesGrammarDefinition::paramTail(Pos& p) {
    Pos q = p;
    if (!token(q, ",")) return std::nullopt;
    auto next = param(q);
    if (next) p = q;
    return next;
}

std::optional<GrammarParam> PropertiesGrammarDefinition::simpleFormalParameter(Pos& p) {
    // A plain value is tried before a braced group, and a parameter is one or the other.
    if (auto plain = value(p)) return GrammarParam{std::move(*plain), {}};
    if (auto group = namedParamsGroup(p)) return GrammarParam{std::nullopt, std::move(*group)};
    return std::nullopt;
}

std::optional<std::vector<GrammarNamedParam>> PropertiesGrammarDefinition::namedParamsGroup(Pos& p) {
    Pos q = p;
    if (token(q, "{")) {
        if (auto list = namedParams(q); list && token(q, "}")) {
            p = q;
            return list;
        }
    }
    q = p;
    // As in functionParams, "{ }" is taken only by this second attempt.
    if (token(q, "{") && token(q, "}")) {
        p = q;
        return std::vector<GrammarNamedParam>{};
    }
    return std::nullopt;
}

std::optional<std::vector<GrammarNamedParam>> PropertiesGrammarDefinition::namedParams(Pos& p) {
    Pos q = p;
    auto first = namedParam(q);
    if (!first) return std::nullopt;
    std::vector<GrammarNamedParam> list{std::move(*first)};
    while (auto next = namedParamTail(q)) list.push_back(std::move(*next));
    p = q;
    return list;
}

std::optional<GrammarNamedParam> PropertiesGrammarDefinition::namedParamTail(Pos& p) {
    Pos q = p;
    if (!token(q, ",")) return std::nullopt;
    auto next = namedParam(q);
    if (next) p = q;
    return next;
}

// The ":" is no token: white space before it is skipped by the id's token.
std::optional<GrammarNamedParam> PropertiesGrammarDefinition::namedParam(Pos& p) {
    Pos q = p;
    // A name starts with an ASCII letter, so "_x" or "1x" is not a name.
    auto name = id(q);
    if (!name) return std::nullopt;
    auto colon = literal(q, ":");
    if (!colon) return std::nullopt;
    q = *colon;
    auto v = value(q);
    if (!v) return std::nullopt;
    p = q;
    return GrammarNamedParam{std::move(*name), std::move(*v)};
}

std::optional<QString> PropertiesGrammarDefinition::id(Pos& p) {
    return token(p, [this](Pos at) { return identifier(at); });
}

std::optional<GrammarValue> PropertiesGrammarDefinition::value(Pos& p) {
    // An array is tried first. Its elements are typed values only, so arrays do not nest and never
    // hold braced groups.
    if (auto array = typedValuesArray(p)) return array;
    return typedValue(p);
}

std::optional<GrammarValue> PropertiesGrammarDefinition::typedValuesArray(Pos& p) {
    Pos q = p;
    if (token(q, "[")) {
        if (auto list = typedValuesList(q); list && token(q, "]")) {
            p = q;
            return GrammarValue{GrammarValue::Kind::array, {}, {}, std::move(*list)};
        }
    }
    q = p;
    if (token(q, "[") && token(q, "]")) {
        p = q;
        return GrammarValue{GrammarValue::Kind::array, {}, {}, {}};
    }
    return std::nullopt;
}

std::optional<std::vector<GrammarValue>> PropertiesGrammarDefinition::typedValuesList(Pos& p) {
    Pos q = p;
    auto first = typedValue(q);
    if (!first) return std::nullopt;
    std::vector<GrammarValue> list{std::move(*first)};
    while (auto next = typedValueTail(q)) list.push_back(std::move(*next));
    p = q;
    return list;
}

std::optional<GrammarValue> PropertiesGrammarDefinition::typedValueTail(Pos& p) {
    Pos q = p;
    if (!token(q, ",")) return std::nullopt;
    auto next = typedValue(q);
    if (next) p = q;
    return next;
}

std::optional<GrammarValue> PropertiesGrammarDefinition::typedValue(Pos& p) {
    // Booleans are tried first, then numbers, quoted strings and the two colour forms, and the
    // first match is taken.
    if (auto text = token(p, [this](Pos at) { return boolean(at); }))
        return GrammarValue{GrammarValue::Kind::boolean, *text, {}, {}};
    if (auto text = token(p, [this](Pos at) { return number(at); }))
        return GrammarValue{GrammarValue::Kind::number, *text, {}, {}};
    if (auto text = quoted(p)) return text;
    if (auto colour = rgb(p)) return colour;
    return rgba(p);
}

std::optional<GrammarValue> PropertiesGrammarDefinition::colour(Pos& p, const char* name, int count,
                                                                GrammarValue::Kind kind) {
    // With name "rgb" and count 3, "rgb( 1, 2.5 ,3)" gives the components "1", "2.5" and "3" as
    // written. A missing comma, a component that is not a number, or a fourth component before ")"
    // fails the whole colour without moving p.
    Pos q = p;
    if (!token(q, name) || !token(q, "(")) return std::nullopt;
    GrammarValue result{kind, {}, {}, {}};
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !token(q, ",")) return std::nullopt;
        auto component = token(q, [this](Pos at) { return number(at); });
        if (!component) return std::nullopt;
        result.components.append(*component);
    }
    if (!token(q, ")")) return std::nullopt;
    p = q;
    return result;
}

std::optional<GrammarValue> PropertiesGrammarDefinition::quoted(Pos& p) {
    // Single quotes are tried before double quotes, and the text keeps its quotes.
    auto text = token(p, [this](Pos at) { return singleQuotedString(at); });
    if (!text) text = token(p, [this](Pos at) { return doubleQuotedString(at); });
    if (!text) return std::nullopt;
    return GrammarValue{GrammarValue::Kind::quoted, *text, {}, {}};
}

template <typename Recogniser>
std::optional<QString> PropertiesGrammarDefinition::token(Pos& p, Recogniser recognise) {
    // hiddenStuff runs before and after the recogniser, so the returned text excludes surrounding
    // white space and comments and p lands on the next token. On failure p is not touched.
    const Pos start = hiddenStuff(p);
    const std::optional<Pos> end = recognise(start);
    if (!end) return std::nullopt;
    p = hiddenStuff(*end);
    return text_.mid(start, *end - start);
}

std::optional<QString> PropertiesGrammarDefinition::token(Pos& p, const char* literalText) {
    // The literal text must begin exactly at the token's start, once hidden stuff is skipped.
    return token(p, [this, literalText](Pos at) { return literal(at, literalText); });
}

// The loop ends because each piece consumes at least one character: a white-space character, "//"
// and the rest of its line, or a closed block comment.
PropertiesGrammarDefinition::Pos PropertiesGrammarDefinition::hiddenStuff(Pos p) {
    while (auto end = hiddenStuffWhitespace(p)) p = *end;
    return p;
}

std::optional<PropertiesGrammarDefinition::Pos> PropertiesGrammarDefinition::hiddenStuffWhitespace(Pos p) {
    if (auto end = visibleWhitespace(p)) return end;
    if (auto end = singleLineComment(p)) return end;
    return multiLineComment(p);
}

std::optional<PropertiesGrammarDefinition::Pos> PropertiesGrammarDefinition::visibleWhitespace(Pos p) const {
    if (p < text_.size() && isVisibleWhitespace(text_[p].unicode())) return p + 1;
    return std::nullopt;
}

// "//", then everything up to and with the next line break (or the end). The end of the line
// last found serves every later comment on that line, so many comments on one long line are
// read once.
std::optional<PropertiesGrammarDefinition::Pos> PropertiesGrammarDefinition::singleLineComment(Pos p) {
    auto q = literal(p, "//");
    if (!q) return std::nullopt;
    Pos at = *q;
    // Reached when the same comment is skipped again from another token attempt, as backtracking
    // often does. The cached span covers this start, so the line is not scanned twice.
    if (lineEnd_ && at >= lineEnd_->first && at <= lineEnd_->second) {
        at = lineEnd_->second;
    } else {
        const Pos from = at;
        while (at < text_.size() && !newlineLexicalToken(at)) ++at;
        lineEnd_ = {from, at};
    }
    // Only one line-break character is taken. In "\r\n" the "\n" is then read as white space on
    // hiddenStuff's next round.
    if (auto newline = newlineLexicalToken(at)) at = *newline;
    return at;
}

std::optional<PropertiesGrammarDefinition::Pos> PropertiesGrammarDefinition::newlineLexicalToken(Pos p) const {
    if (p < text_.size() && (text_[p] == u'\n' || text_[p] == u'\r')) return p + 1;
    return std::nullopt;
}

// "/*", then repeatedly a nested comment or else any character at which "*/" does not begin,
// then "*/". Nested comments are followed on a stack of their own rather than by recursion, so
// deep nesting cannot exhaust the call stack; each start is tried once per match.
//
// Where a nested comment does not close, the comment around it reads on from the nested one's
// "*" exactly as the nested one read from there, so it does not close either, unless that "*"
// begins a "*/" ("/*/"): it is settled at once, and no text is read twice.
std::optional<PropertiesGrammarDefinition::Pos> PropertiesGrammarDefinition::multiLineComment(Pos p) {
    if (!literal(p, "/*")) return std::nullopt;
    // An entry without a value records a comment already known not to close.
    if (auto known = comments_.find(p); known != comments_.end()) return known->second;
    struct Frame {
        Pos start;
        Pos at;
    };
    // Each frame holds a comment's start and the position its scan has reached.
    std::vector<Frame> open{{p, p + 2}};
    while (!open.empty()) {
        // frame refers into open and is not used after the push_back below, which may reallocate.
        Frame& frame = open.back();
        std::optional<Pos> close;
        bool nested = false;
        while (true) {
            if (literal(frame.at, "/*")) {
                auto known = comments_.find(frame.at);
                if (known == comments_.end()) {
                    open.push_back({frame.at, frame.at + 2});
                    nested = true;
                    break;
                }
                if (known->second) {
                    frame.at = *known->second;
                    continue;
                }
                close = literal(frame.at + 1, "*/");
                break;
            }
            if (frame.at < text_.size() && !literal(frame.at, "*/")) {
                ++frame.at;
                continue;
            }
            // Gives none at the end of the text.
            close = literal(frame.at, "*/");
            break;
        }
        if (nested) continue;
        comments_[frame.start] = close;
        open.pop_back();
    }
    // The bottom frame started at p, so its result is already stored here.
    return comments_[p];
}

std::optional<PropertiesGrammarDefinition::Pos> PropertiesGrammarDefinition::literal(Pos p, const char* text) const {
    const auto length = static_cast<Pos>(std::strlen(text));
    // Checked before slicing, because sliced must not reach past the end of the view.
    if (p + length > text_.size()) return std::nullopt;
    // Compared as Latin-1, character by character and case-sensitively.
    if (QStringView(text_).sliced(p, length) != QLatin1String(text, length)) return std::nullopt;
    return p + length;
}

std::optional<PropertiesGrammarDefinition::Pos> PropertiesGrammarDefinition::identifier(Pos p) const {
    // An ASCII letter, then any letters, digits and "_".
    if (p >= text_.size() || !isAsciiLetter(text_[p])) return std::nullopt;
    ++p;
    while (p < text_.size() && isWordCharacter(text_[p])) ++p;
    return p;
}

// An optional "-", digits, then optionally "." and digits: no "+", no exponent, no bare point.
std::optional<PropertiesGrammarDefinition::Pos> PropertiesGrammarDefinition::number(Pos p) const {
    Pos at = p;
    // A lone "-" fails at the digit check below.
    if (at < text_.size() && text_[at] == u'-') ++at;
    const Pos digits = at;
    while (at < text_.size() && isAsciiDigit(text_[at])) ++at;
    if (at == digits) return std::nullopt;
    if (at < text_.size() && text_[at] == u'.') {
        Pos fraction = at + 1;
        while (fraction < text_.size() && isAsciiDigit(text_[fraction])) ++fraction;
        // With "1." the point is not taken and the number ends at "1"; "1.5" ends after the "5".
        if (fraction > at + 1) at = fraction;
    }
    return at;
}

// The quote, anything but that quote, the quote; a backslash escapes nothing.
std::optional<PropertiesGrammarDefinition::Pos> PropertiesGrammarDefinition::quotedString(Pos p, char16_t quote) const {
    if (p >= text_.size() || text_[p] != quote) return std::nullopt;
    // The first matching quote closes the string, even across line breaks, so 'a\'b' yields the
    // string 'a\'.
    const Pos close = text_.indexOf(QChar(quote), p + 1);
    if (close < 0) return std::nullopt;
    return close + 1;
}

std::optional<PropertiesGrammarDefinition::Pos> PropertiesGrammarDefinition::boolean(Pos p) const {
    // Only the letters are compared: in "trueish" the boolean ends after "true" and "ish" is left
    // for the next token.
    if (auto end = literal(p, "true")) return end;
    return literal(p, "false");
}

}  // namespace zt
