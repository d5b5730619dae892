/*
 * Tests the drawing clipboard: copying the selected drawings of the current chart into a compact
 * JSON document in a fake text clipboard, pasting such documents back onto that chart shifted in
 * price, turning bad content away with a brief notice, and the offset helper. ClipboardFixture
 * builds the clipboard before the two-chart DrawingChartFixture, so the fixture can hand the same
 * clipboard to both views. The charting section's current view holds chart 0's context, so copies
 * read from chart 0 and pastes land on it, whichever view got the key. A fake clock supplies the
 * document's timestamp and times the notice.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QLineEdit>
#include <QRegularExpression>

#include "DrawingChartFixture.h"
#include "addin_default/commands/DrawingCommandRectangle.h"
#include "addin_default/commands/DrawingCommandText.h"
#include "models/user_context/ChartingSectionContext.h"
#include "presentation/widgets/tradingwidget/clipboard/BriefNotice.h"
#include "presentation/widgets/tradingwidget/clipboard/DrawingClipboard.h"
#include "presentation/widgets/tradingwidget/clipboard/TextClipboard.h"
#include "support/AsyncTestSupport.h"

namespace zt::test {

namespace {

// Stands in for the system clipboard: held is its content, writes counts setText calls so a test
// can tell one copy from none or two, and failing makes reading throw, which the paste path must
// report as the paste error notice.
class FakeTextClipboard final : public TextClipboard {
public:
    QString held;
    int writes = 0;
    bool failing = false;
    QString text() override {
        if (failing) throw std::runtime_error("unreachable");
        return held;
    }
    void setText(const QString& text) override {
        ++writes;
        held = text;
    }
};

// A finished rectangle as if drawn by hand, with its anchor handles at the same two points, so a
// shift can be checked on both the points and the handles.
DrawingCommandPtr rectangle(qint64 t0, double p0, qint64 t1, double p1) {
    auto box = std::make_shared<DrawingCommandRectangle>();
    box->points = {DrawingPoint{t0, p0}, DrawingPoint{t1, p1}};
    box->interactionStatus = DrawingCommandInteractionStatus::done;
    box->anchorPath().addPoint(t0, p0);
    box->anchorPath().addPoint(t1, p1);
    return box;
}

// A bare key press sent straight to the widget, with no release and no need for the widget to have
// focus.
void key(QWidget* target, int code, Qt::KeyboardModifiers modifiers) {
    QKeyEvent event(QEvent::KeyPress, code, modifiers);
    QApplication::sendEvent(target, &event);
}

// Two chart views sharing one clipboard; the charting section's current view shows the first
// view's chart, which holds two drawings.
struct ClipboardFixture {
    // Members are built in declaration order, so addIns, clock, text and section already exist
    // when the clipboard takes them; the section getter reads the member at call time, not a copy
    // taken now.
    ClipboardFixture()
        : clipboard(DrawingClipboard::Dependencies{[this] { return section; }, &addIns.drawingCommands(), &text,
                                                   clock}),
          f(2, true, AppLocalizations::english(), &clipboard) {
        // The clipboard was handed this repository's drawing commands above; the add-in is added
        // here, before any copy or paste runs.
        addIns.add(std::make_shared<AddInDefault>());
        auto view = std::make_shared<ChartingView>();
        view->appendChartingContext(f.chart(0).data.chart);
        section->chartingViews.push_back(view);
        section->setCurrentChartingViewId(view->id());
        // Far-apart times keep the two boxes from overlapping; the first rises from 100 to 120,
        // the second falls from 200 to 180.
        first = rectangle(1'000'000, 100, 2'000'000, 120);
        second = rectangle(3'000'000, 200, 4'000'000, 180);
        drawings() = {first, second};
    }
    std::vector<DrawingCommandPtr>& drawings() { return f.chart(0).drawings(); }
    // Selection is set on the anchor path alone, with no event posted; copying picks drawings by
    // this status.
    void select(const DrawingCommandPtr& drawing) { drawing->anchorPath().status = AnchorPathStatus::selected; }
    // The notices shown over the window.
    QStringList notices() {
        QStringList out;
        for (auto* notice : f.window.scope->window()->findChildren<BriefNotice*>()) out << notice->text();
        return out;
    }
    // Each paste goes to chart 0's view, then settles so the queued actions that add the drawings
    // have run.
    void pasteText(const QString& content) {
        text.held = content;
        clipboard.paste(f.chart(0).view);
        f.settle();
    }

    AddInsRepository addIns;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    FakeTextClipboard text;
    std::shared_ptr<ChartingSectionContext> section = std::make_shared<ChartingSectionContext>();
    DrawingClipboard clipboard;
    DrawingChartFixture f;
    DrawingCommandPtr first, second;
};

}  // namespace

// Selected second then first, yet the document lists them in the chart's list order.
TEST(DrawingClipboardTest, CopyWritesTheCompactDocumentOfTheSelectionInListOrder) {
    ClipboardFixture c;
    c.select(c.second);
    c.select(c.first);
    key(c.f.chart(0).view, Qt::Key_C, Qt::ControlModifier);
    // The copy may finish asynchronously, so this waits for the first write, then settles to let
    // any second write land before counting.
    ASSERT_TRUE(pumpUntil([&] { return c.text.writes > 0; }, 1000));
    c.f.settle();
    EXPECT_EQ(c.text.writes, 1);  // both views saw the key: one copy
    const Json document = Json::parse(c.text.held.toStdString());
    // Parsing and dumping again gives the same text only when it has no spaces and keeps its key
    // order.
    EXPECT_EQ(c.text.held, QString::fromStdString(document.dump()));  // compact
    std::vector<std::string> keys;
    for (const auto& item : document.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"type", "version", "timestamp", "count", "commands"}));
    EXPECT_EQ(document["type"], "Velkanor_DrawingCommands");
    EXPECT_EQ(document["version"], "1.0");
    EXPECT_EQ(document["count"], 2);
    // Count must be written as an integer, not as 2.0.
    EXPECT_TRUE(document["count"].is_number_integer());
    const QString stamp = QString::fromStdString(document["timestamp"].get<std::string>());
    // Local time to the millisecond with no zone suffix, taken from the fake clock.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}$")).match(stamp).hasMatch())
        << stamp.toStdString();
    EXPECT_EQ(stamp, c.clock->now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    ASSERT_EQ(document["commands"].size(), 2u);
    EXPECT_EQ(document["commands"][0], c.first->toJson());
    EXPECT_EQ(document["commands"][1], c.second->toJson());
}

// With nothing selected the copy writes nothing, so earlier content survives.
TEST(DrawingClipboardTest, CopyWithoutSelectionKeepsTheClipboard) {
    ClipboardFixture c;
    c.text.held = QStringLiteral("before");
    c.clipboard.copySelection(c.f.chart(0).view);
    c.f.settle();
    EXPECT_EQ(c.text.writes, 0);
    EXPECT_EQ(c.text.held, "before");
}

// The paste key goes to chart 1's view, but the drawings land on chart 0, the section's current
// chart, and only once though two views are mounted.
TEST(DrawingClipboardTest, APasteWithTwoViewsMountedAddsTheDrawingsOnceShiftedUpward) {
    ClipboardFixture c;
    c.select(c.first);
    c.select(c.second);
    c.clipboard.copySelection(c.f.chart(0).view);
    c.f.settle();
    key(c.f.chart(1).view, Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return c.drawings().size() > 2; }, 1000));
    c.f.settle();
    ASSERT_EQ(c.drawings().size(), 4u);
    EXPECT_TRUE(c.f.chart(1).drawings().empty());
    for (size_t i = 0; i < 2; ++i) {
        const DrawingCommand& original = *c.drawings()[i];
        const DrawingCommand& pasted = *c.drawings()[i + 2];
        EXPECT_NE(&original, &pasted);
        EXPECT_EQ(pasted.className(), "DrawingCommandRectangle");
        // The shift is measured on the first point; for the first box, priced 100, it must lie in
        // [0, 10), and every point and handle moves by the same amount while times stay put.
        const double delta = pasted.points[0].price - original.points[0].price;
        EXPECT_GE(delta, 0);
        EXPECT_LT(delta, 0.1 * original.points[0].price);
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_EQ(pasted.points[k].time, original.points[k].time);
            EXPECT_NEAR(pasted.points[k].price - original.points[k].price, delta, 1e-9);
            EXPECT_NEAR(pasted.anchorPath().points[k]->price - original.points[k].price, delta, 1e-9);
        }
        EXPECT_NE(pasted.anchorPath().status, AnchorPathStatus::selected);
    }
    EXPECT_TRUE(c.notices().isEmpty());
}

TEST(DrawingClipboardTest, PastedTextsAreReadAsTheirContentSays) {
    // A default text drawing's JSON with a single point at time 5000 and the given price.
    const auto textWith = [&](double price) {
        Json drawing = DrawingCommandText().toJson();
        drawing["points"] = Json::array({Json{{"time", 5000}, {"price", price}}});
        return QString::fromStdString(drawing.dump());
    };
    const QString good = textWith(50);
    const auto document = [](const QString& version, const QString& commands) {
        return QStringLiteral("{\"type\":\"Velkanor_DrawingCommands\",\"version\":\"") + version +
               QStringLiteral("\",\"commands\":[") + commands + QStringLiteral("]}");
    };
    const QString error = QString::fromLatin1(DrawingClipboard::pasteError);
    QString many;
    // The loop runs i from 0 to maxCommands inclusive, so the list holds one item over the limit.
    for (size_t i = 0; i <= DrawingClipboard::maxCommands; ++i) many += (i ? QStringLiteral(",") : QString()) + good;
    // added is how many drawings the paste adds to the two already there; told is whether the
    // error notice shows.
    struct Case {
        const char* name;
        QString content;
        size_t added;
        bool told;
    };
    // Not JSON, a foreign type, null or empty commands pass silently; a version other than 1.0 is
    // still read, and non-object items are skipped; a non-list, an unknown class, an out-of-range
    // number, too many items or too much text all show the notice, and the unknown class still
    // lets one drawing in while the others add none.
    const Case cases[] = {
        {"not JSON", QStringLiteral("hello"), 0, false},
        {"another document", QStringLiteral("{\"type\":\"other\",\"commands\":[") + good + QStringLiteral("]}"), 0, false},
        {"no commands", QStringLiteral("{\"type\":\"Velkanor_DrawingCommands\",\"commands\":null}"), 0, false},
        {"empty commands", document(QStringLiteral("1.0"), QString()), 0, false},
        {"version 2.0", document(QStringLiteral("2.0"), good), 1, false},
        {"a number and an object", document(QStringLiteral("1.0"), QStringLiteral("7,") + good), 1, false},
        {"commands not a list", QStringLiteral("{\"type\":\"Velkanor_DrawingCommands\",\"commands\":3}"), 0, true},
        {"an unknown class after a good one",
         document(QStringLiteral("1.0"), good + QStringLiteral(",{\"className\":\"DrawingCommandNope\"},") + good), 1, true},
        {"a number out of range", document(QStringLiteral("1.0"), good + QStringLiteral(",") + textWith(12345.5).replace("12345.5", "1e999")),
         0, true},
        {"too many", document(QStringLiteral("1.0"), many), 0, true},
        {"too large", document(QStringLiteral("1.0"), good) + QString(DrawingClipboard::maxTextBytes, QLatin1Char(' ')), 0, true},
    };
    // A fresh fixture per case, so each starts from the same two drawings and no notice.
    for (const Case& k : cases) {
        ClipboardFixture c;
        c.pasteText(k.content);
        EXPECT_EQ(c.drawings().size(), 2 + k.added) << k.name;
        EXPECT_EQ(c.notices(), k.told ? QStringList{error} : QStringList{}) << k.name;
    }
}

// Reading throws, so the paste error notice shows in the error colour, is still there at 1.9 s and
// gone at 2.1 s.
TEST(DrawingClipboardTest, AnUnreachableClipboardIsToldAndTheNoticeGoesAfterTwoSeconds) {
    ClipboardFixture c;
    c.text.failing = true;
    c.clipboard.paste(c.f.chart(0).view);
    c.f.settle();
    ASSERT_EQ(c.notices(), QStringList{DrawingClipboard::pasteError});
    auto* notice = c.f.window.scope->window()->findChild<BriefNotice*>();
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->styleSheet().contains(BriefNotice::errorColor.name()));
    c.clock->advance(std::chrono::milliseconds(1900));
    c.f.settle();
    EXPECT_EQ(c.notices().size(), 1);
    c.clock->advance(std::chrono::milliseconds(200));
    // processEvents does not deliver deferred deletes, so the notice's removal is sent explicitly.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    c.f.settle();
    EXPECT_TRUE(c.notices().isEmpty());
}

// With a line edit focused, Ctrl+C copies the edit's selected text to the system clipboard, and
// the drawing clipboard's fake is untouched although a drawing is selected.
TEST(DrawingClipboardTest, AFocusedLineEditCopiesItsOwnText) {
    ClipboardFixture c;
    c.select(c.first);
    auto* edit = new QLineEdit(QStringLiteral("note"), c.f.page);
    edit->show();
    c.f.window.scope->activateWindow();
    edit->setFocus();
    edit->selectAll();
    ASSERT_TRUE(pumpUntil([&] { return QApplication::focusWidget() == edit; }, 1000));
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    c.f.settle();
    EXPECT_EQ(c.text.writes, 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "note");
}

// With factor 0.5 and first price 50, every point and handle rises by 2.5: 50 to 52.5 and 80 to
// 82.5, times unchanged. A drawing with no points has no first price and throws.
TEST(DrawingClipboardTest, OffsetShiftsPointsAndHandlesByAPartOfTheFirstPrice) {
    auto box = rectangle(1000, 50, 2000, 80);
    DrawingClipboard::offsetCommand(*box, 0.5);
    EXPECT_EQ(box->points[0], (DrawingPoint{1000, 52.5}));
    EXPECT_EQ(box->points[1], (DrawingPoint{2000, 82.5}));
    EXPECT_DOUBLE_EQ(box->anchorPath().points[1]->price, 82.5);
    auto empty = std::make_shared<DrawingCommandRectangle>();
    empty->points.clear();
    EXPECT_THROW(DrawingClipboard::offsetCommand(*empty, 0.5), std::runtime_error);
}

}  // namespace zt::test
