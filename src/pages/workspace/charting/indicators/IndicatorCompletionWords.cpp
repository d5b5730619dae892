#include "pages/workspace/charting/indicators/IndicatorCompletionWords.h"

namespace zt {

IndicatorCompletionWords::IndicatorCompletionWords(QsciLexer* lexer, QStringList words)
    : QsciAbstractAPIs(lexer), words_(std::move(words)) {
    words_.sort(Qt::CaseSensitive);
    words_.removeDuplicates();
}

void IndicatorCompletionWords::updateAutoCompletionList(const QStringList& context, QStringList& list) {
    // The last word of the context is the one being typed; empty right after a separator.
    const QString typed = context.isEmpty() ? QString() : context.last();
    if (typed.isEmpty()) return;
    for (const QString& word : words_)
        if (word.startsWith(typed, Qt::CaseSensitive) && !list.contains(word)) list.append(word);
}

QStringList IndicatorCompletionWords::callTips(const QStringList&, int, QsciScintilla::CallTipsStyle, QList<int>&) {
    return {};
}

}  // namespace zt
