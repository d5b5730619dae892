#pragma once

#include <Qsci/qsciabstractapis.h>

#include <QStringList>

namespace zt {

// The code view's completion source: the words of a fixed list that begin with the word being
// typed, in the same case, sorted. It answers on the calling thread from the list it was given:
// nothing is prepared in the background, so completion works from the first key and the editor
// may close the moment it opens.
class IndicatorCompletionWords final : public QsciAbstractAPIs {
public:
    IndicatorCompletionWords(QsciLexer* lexer, QStringList words);

    void updateAutoCompletionList(const QStringList& context, QStringList& list) override;
    // The words are not functions with known arguments: no call tips.
    QStringList callTips(const QStringList& context, int commas, QsciScintilla::CallTipsStyle style,
                         QList<int>& shifts) override;

private:
    QStringList words_;
};

}  // namespace zt
