#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <unordered_map>
#include <vector>

namespace zt {

// A value as the declaration grammar matched it.
struct GrammarValue {
    enum class Kind { boolean, number, quoted, rgb, rgba, array };
    Kind kind = Kind::number;
    QString text;                     // boolean, number, quoted: as written, quotes kept
    QStringList components;           // rgb, rgba: the texts of the numbers
    std::vector<GrammarValue> items;  // array: its values, in order

    bool isPlain() const { return kind == Kind::boolean || kind == Kind::number || kind == Kind::quoted; }
};

// "id: value" inside braces.
struct GrammarNamedParam {
    QString id;
    GrammarValue value;
};

// One parameter of a declaration: a value, or a group of named parameters in braces.
struct GrammarParam {
    std::optional<GrammarValue> value;           // none for a group
    std::vector<GrammarNamedParam> namedParams;  // the group's, in order
};

// A recognised declaration: its keyword ("Property.int" ...) and its parameters in order.
struct GrammarDeclaration {
    QString keyword;
    std::vector<GrammarParam> params;
};

// The grammar of the property declarations of indicator scripts, in parsing-expression style:
// ordered choice, greedy repetition that never gives back, negative lookahead. It finds the
// declarations anywhere in a script without running it: a keyword such as "Property.int"
// followed by a complete parameter list. Text at which no complete declaration begins (also a
// keyword whose parameter list does not complete) is passed over as ordinary script text.
//
// A token is its content with any run of white space and comments skipped before and after
// it; comments therefore count only inside a declaration and directly after its ")".
// Block comments nest. One grammar serves one parse at a time.
class PropertiesGrammarDefinition {
public:
    // The declarations of the script, left to right, never overlapping (the start production:
    // compilationUnit, then the end of the input).
    std::vector<GrammarDeclaration> match(const QString& script);

private:
    using Pos = qsizetype;

    // Productions. On success each moves p past what it matched; on failure p is unchanged.
    std::vector<GrammarDeclaration> compilationUnit(Pos& p);
    std::optional<GrammarDeclaration> topLevelDefinition(Pos& p);
    std::optional<GrammarDeclaration> property(Pos& p);
    std::optional<GrammarDeclaration> propertyBool(Pos& p) { return declaration(p, "Property.bool"); }
    std::optional<GrammarDeclaration> propertyOptions(Pos& p) { return declaration(p, "Property.options"); }
    std::optional<GrammarDeclaration> propertyFill(Pos& p) { return declaration(p, "Property.fill"); }
    std::optional<GrammarDeclaration> propertyLine(Pos& p) { return declaration(p, "Property.line"); }
    std::optional<GrammarDeclaration> propertyColor(Pos& p) { return declaration(p, "Property.color"); }
    std::optional<GrammarDeclaration> propertyInt(Pos& p) { return declaration(p, "Property.int"); }
    std::optional<GrammarDeclaration> propertyDouble(Pos& p) { return declaration(p, "Property.double"); }
    std::optional<GrammarDeclaration> propertyString(Pos& p) { return declaration(p, "Property.string"); }
    // The keyword (not a token: nothing may stand inside it), then functionParams.
    std::optional<GrammarDeclaration> declaration(Pos& p, const char* keyword);
    std::optional<std::vector<GrammarParam>> functionParams(Pos& p);
    std::optional<std::vector<GrammarParam>> params(Pos& p);
    std::optional<GrammarParam> paramTail(Pos& p);
    std::optional<GrammarParam> param(Pos& p) { return simpleFormalParameter(p); }
    std::optional<GrammarParam> simpleFormalParameter(Pos& p);
    std::optional<std::vector<GrammarNamedParam>> namedParamsGroup(Pos& p);
    std::optional<std::vector<GrammarNamedParam>> namedParams(Pos& p);
    std::optional<GrammarNamedParam> namedParamTail(Pos& p);
    std::optional<GrammarNamedParam> namedParam(Pos& p);
    std::optional<QString> id(Pos& p);
    std::optional<GrammarValue> value(Pos& p);
    std::optional<GrammarValue> typedValuesArray(Pos& p);
    std::optional<std::vector<GrammarValue>> typedValuesList(Pos& p);
    std::optional<GrammarValue> typedValueTail(Pos& p);
    std::optional<GrammarValue> typedValue(Pos& p);
    std::optional<GrammarValue> rgb(Pos& p) { return colour(p, "rgb", 3, GrammarValue::Kind::rgb); }
    std::optional<GrammarValue> rgba(Pos& p) { return colour(p, "rgba", 4, GrammarValue::Kind::rgba); }
    std::optional<GrammarValue> colour(Pos& p, const char* name, int count, GrammarValue::Kind kind);
    std::optional<GrammarValue> quoted(Pos& p);

    // A token of a recogniser or of a literal text: its own text, without the skipped stuff.
    template <typename Recogniser>
    std::optional<QString> token(Pos& p, Recogniser recognise);
    std::optional<QString> token(Pos& p, const char* literalText);

    // Recognisers: where a match from p ends; none when there is none.
    Pos hiddenStuff(Pos p);  // zero or more hiddenStuffWhitespace
    std::optional<Pos> hiddenStuffWhitespace(Pos p);
    std::optional<Pos> visibleWhitespace(Pos p) const;
    std::optional<Pos> singleLineComment(Pos p);
    std::optional<Pos> newlineLexicalToken(Pos p) const;
    std::optional<Pos> multiLineComment(Pos p);
    std::optional<Pos> literal(Pos p, const char* text) const;
    std::optional<Pos> identifier(Pos p) const;
    // The four building blocks.
    std::optional<Pos> number(Pos p) const;
    std::optional<Pos> singleQuotedString(Pos p) const { return quotedString(p, u'\''); }
    std::optional<Pos> doubleQuotedString(Pos p) const { return quotedString(p, u'"'); }
    std::optional<Pos> quotedString(Pos p, char16_t quote) const;
    std::optional<Pos> boolean(Pos p) const;

    QString text_;
    // Block comments already tried, by start: where each ends, none when it does not close.
    std::unordered_map<Pos, std::optional<Pos>> comments_;
    // The last line end found by a single-line comment: from where it was searched, where it is.
    std::optional<std::pair<Pos, Pos>> lineEnd_;
};

}  // namespace zt
