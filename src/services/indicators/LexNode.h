#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <variant>
#include <vector>

#include "core/drawing/Color.h"

namespace zt {

// What a parameter of a declaration holds while it is analysed: a text (a boolean, number or
// quoted string exactly as written), a colour (from rgb() or rgba()), a list of texts (an
// array), or, once looked up, the value converted to its type. std::monostate stands for a
// value no type accepts (a positional colour with a fractional component, an array holding a
// colour).
using LexValue = std::variant<std::monostate, QString, QStringList, Color, qint64, double, bool>;

// A node of a scanned declaration; each owns its nodes.
class LexNode {
public:
    LexNode() = default;
    virtual ~LexNode() = default;
    LexNode(const LexNode&) = delete;
    LexNode& operator=(const LexNode&) = delete;

    std::vector<std::unique_ptr<LexNode>> nodes;
};

// One declaration: its keyword as written ("Property.int") and its parameters in the order of
// the text, positional and named interleaved.
class LexNodeFunctionCall : public LexNode {
public:
    explicit LexNodeFunctionCall(QString name) : name(std::move(name)) {}
    QString name;
};

// A positional parameter.
class LexNodeParamValue : public LexNode {
public:
    explicit LexNodeParamValue(LexValue value) : value(std::move(value)) {}
    LexValue value;
};

// One "name: value" of a group in braces.
class LexNodeNamedParamValue : public LexNode {
public:
    LexNodeNamedParamValue(QString name, LexValue value) : name(std::move(name)), value(std::move(value)) {}
    QString name;
    LexValue value;
};

}  // namespace zt
