/*
 * Checks document, file and folder names against a narrow ASCII rule; require turns a refused name
 * into InvalidNameError and otherwise answers the name itself.
 */
#include "services/local_storage/PlainName.h"

namespace zt::PlainName {

bool isPlain(const QString& name) {
    // ".." anywhere is refused, so "a..b" fails although each of its characters is allowed.
    if (name.isEmpty() || name == QStringLiteral(".") || name.contains(QStringLiteral(".."))) return false;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        const bool ascii = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
        if (!ascii && u != '.' && u != '_' && u != '-') return false;
    }
    return true;
}

const QString& require(const QString& name, const char* what) {
    if (!isPlain(name))
        throw InvalidNameError(std::string("Invalid ") + what + ": \"" + name.toStdString() + "\"");
    return name;
}

}  // namespace zt::PlainName
