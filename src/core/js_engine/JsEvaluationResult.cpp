/*
 * Pulls a script error's line out of its stack text.
 */
#include "core/js_engine/JsEvaluationResult.h"

#include <QRegularExpression>

namespace zt {

int errorLineFromStack(const QString& stack) {
    const qsizetype at = stack.lastIndexOf(QStringLiteral("at "));
    if (at < 0) return 0;
    static const QRegularExpression word(QStringLiteral("\\w+"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    int line = 0;
    // For "at <eval> (script:12)" the words eval, script and 12 are tried; only 12 parses, giving
    // 12.
    auto it = word.globalMatch(stack, at);
    while (it.hasNext()) {
        bool ok = false;
        const int n = it.next().captured().toInt(&ok);
        if (ok) line = n;
    }
    return line;
}

}  // namespace zt
