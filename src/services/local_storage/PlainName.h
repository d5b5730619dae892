#pragma once

#include <QString>
#include <stdexcept>

namespace zt {

// A document, file or folder name that is refused because it is not a plain name.
class InvalidNameError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

namespace PlainName {

// Letters, digits, ".", "_" and "-" only; not empty, not "." and without "..".
bool isPlain(const QString& name);

// The name itself; InvalidNameError ("Invalid <what>: <name>") when it is not plain.
const QString& require(const QString& name, const char* what = "name");

}  // namespace PlainName
}  // namespace zt
