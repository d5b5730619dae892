// GCC 12, the compiler of the supported platforms, miscompiles two shapes of code; neither may
// come back into the sources (see "Contributor notes" in the README):
//   - a braced temporary inside a co_await expression (the awaiter itself, or an argument of the
//     awaited call): its members are destroyed twice;
//   - a lambda nested in a generic lambda that captures `this` (and so names members): the
//     member is reached through the wrong closure.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace zt {
namespace {

// The opening of a raw string literal at i, when one starts there. The expression is tried only
// at an R that starts a word: each match call checks the whole text, so a call at every character
// made the scan of a long file quadratic.
QRegularExpressionMatch rawLiteralAt(const QString& text, qsizetype i) {
    static const QRegularExpression rawStart(R"(R"([^(\s]*)\()");
    if (text[i] != QLatin1Char('R') || (i > 0 && text[i - 1].isLetterOrNumber())) return {};
    return rawStart.match(text, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
}

// The text with comments, character and string literals (raw ones too) blanked out; line breaks
// stay, so positions keep their line numbers.
QString codeOnly(const QString& text) {
    QString out = text;
    const auto blank = [&out](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to && i < out.size(); ++i)
            if (out[i] != QLatin1Char('\n')) out[i] = QLatin1Char(' ');
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QStringView rest = QStringView(text).mid(i);
        if (rest.startsWith(u"//")) {
            const qsizetype end = text.indexOf(QLatin1Char('\n'), i);
            blank(i, end < 0 ? text.size() : end);
            i = end < 0 ? text.size() : end;
        } else if (rest.startsWith(u"/*")) {
            const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
            blank(i, end < 0 ? text.size() : end + 2);
            i = end < 0 ? text.size() : end + 1;
        } else if (const auto raw = rawLiteralAt(text, i); raw.hasMatch()) {
            const qsizetype end = text.indexOf(QLatin1Char(')') + raw.captured(1) + QLatin1Char('"'), raw.capturedEnd());
            blank(i, end < 0 ? text.size() : end + raw.captured(1).size() + 2);
            i = end < 0 ? text.size() : end + raw.captured(1).size() + 1;
        } else if (text[i] == QLatin1Char('"') || (text[i] == QLatin1Char('\'') && !(i > 0 && text[i - 1].isDigit()))) {
            const QChar quote = text[i];
            qsizetype j = i + 1;
            while (j < text.size() && text[j] != quote && text[j] != QLatin1Char('\n')) j += text[j] == QLatin1Char('\\') ? 2 : 1;
            blank(i, j + 1);
            i = j;
        }
    }
    return out;
}

// The index of the bracket that closes the one at open.
qsizetype closing(const QString& code, qsizetype open) {
    int depth = 0;
    for (qsizetype i = open; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('{') || c == QLatin1Char('(') || c == QLatin1Char('[')) ++depth;
        else if (c == QLatin1Char('}') || c == QLatin1Char(')') || c == QLatin1Char(']'))
            if (--depth == 0) return i;
    }
    return code.size();
}

// A lambda's captures, parameters and opening brace.
const QRegularExpression lambda(R"(\[([^\[\]]*)\]\s*(?:\(([^()]*)\))?\s*(?:mutable\s*)?(?:noexcept\s*)?(?:->\s*[\w:<>, ]+?\s*)?\{)");

int lineOf(const QString& code, qsizetype at) { return int(QStringView(code).left(at).count(QLatin1Char('\n'))) + 1; }

// "file:line: what" for each shape found in the code.
QStringList findingsIn(const QString& name, const QString& code) {
    QStringList findings;
    // Braced temporaries in co_await expressions: every brace of the expression that does not
    // open a lambda's body.
    static const QRegularExpression await(R"(\bco_await\b)");
    for (auto it = await.globalMatch(code); it.hasNext();) {
        const auto m = it.next();
        qsizetype end = m.capturedEnd();
        for (int depth = 0; end < code.size(); ++end) {
            const QChar c = code[end];
            if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) ++depth;
            else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
                if (--depth < 0) break;
            } else if (c == QLatin1Char(';') && depth == 0) break;
        }
        QString expression = code.mid(m.capturedEnd(), end - m.capturedEnd());
        for (auto l = lambda.globalMatch(expression); l.hasNext();) {
            const auto found = l.next();
            const qsizetype open = found.capturedEnd() - 1;
            const qsizetype close = closing(expression, open);
            for (qsizetype i = found.capturedStart(); i <= close && i < expression.size(); ++i) expression[i] = QLatin1Char(' ');
        }
        if (expression.contains(QLatin1Char('{')))
            findings << QStringLiteral("%1:%2: a braced temporary in a co_await expression").arg(name).arg(lineOf(code, m.capturedStart()));
    }
    // Lambdas capturing `this` (explicitly or by default) nested in a generic lambda.
    static const QRegularExpression generic(R"(\bauto\b)");
    static const QRegularExpression capturesThis(R"(\bthis\b|^\s*[&=]\s*(,|$))");
    for (auto it = lambda.globalMatch(code); it.hasNext();) {
        const auto outer = it.next();
        if (!generic.match(outer.captured(2)).hasMatch()) continue;
        const qsizetype open = outer.capturedEnd() - 1;
        const QString body = code.mid(open + 1, closing(code, open) - open - 1);
        for (auto in = lambda.globalMatch(body); in.hasNext();) {
            const auto inner = in.next();
            if (capturesThis.match(inner.captured(1)).hasMatch())
                findings << QStringLiteral("%1:%2: a lambda capturing this inside a generic lambda")
                                .arg(name)
                                .arg(lineOf(code, open + 1 + inner.capturedStart()));
        }
    }
    return findings;
}

TEST(CompilerPitfalls, TheScannerFindsBothShapesAndPassesTheirRewrites) {
    const struct {
        const char* code;
        int findings;
    } cases[] = {
        {"co_await Awaiter{state};", 1},
        {"auto r = co_await f(Credentials{key, secret});", 1},
        {"co_await f(x, {}, true);", 1},
        {"Awaiter awaiter{state};\nco_await awaiter;", 0},
        {"co_await f([this] { return 1; });", 0},
        {"co_await f(R\"JS({ not code })JS\");", 0},
        {"// co_await f(Braced{});\nco_await g();", 0},
        {"std::apply([this](auto&... v) { (v.listen([this](int) { rebuild(); }), ...); }, t);", 1},
        {"std::apply([&](auto& v) { v.listen([&] { changed_ = true; }); }, t);", 1},
        {"std::apply([this](auto&... v) { (listenTo(v), ...); }, t);", 0},
        {"auto f = [](auto x) { return [x] { return x; }; };", 0},
    };
    for (const auto& c : cases) {
        const QString code = codeOnly(QString::fromLatin1(c.code));
        EXPECT_EQ(findingsIn(QStringLiteral("case"), code).size(), c.findings) << c.code;
    }
}

TEST(CompilerPitfalls, NeitherShapeIsInTheSourcesOrTheTests) {
    QStringList findings;
    for (const char* folder : {"src", "tests"}) {
        QDirIterator files(test::sourcePath(QString::fromLatin1(folder)), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                           QDir::Files, QDirIterator::Subdirectories);
        int scanned = 0;
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.open(QIODevice::ReadOnly)) continue;
            ++scanned;
            findings << findingsIn(file.fileName(), codeOnly(QString::fromUtf8(file.readAll())));
        }
        ASSERT_GT(scanned, 0) << folder << " holds no sources here";
    }
    EXPECT_TRUE(findings.isEmpty()) << findings.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace zt
