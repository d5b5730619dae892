/*
 * Tests how EditableLayoutItem reads and writes JSON. They cover a round trip that keeps every
 * field and the key order, reading that stops at the first absent or wrongly typed key and leaves
 * defaults for the rest, and a parameter read on its own through a builder function. They also
 * cover the journal's builder, which maps metric names old and new, and cells out of range that
 * are clamped and logged. fullItemJson is the intact stored item each test damages, and
 * keepParameter is the simplest builder.
 */
#include "models/user_context/EditableLayoutItem.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "models/user_context/JournalSectionContext.h"
#include "support/TestSupport.h"

using namespace zt;

namespace {

// Mirrors how toJson writes a missing parameter: the text "null" means none, and any other text is
// kept as is.
std::optional<QString> keepParameter(const QString& text) {
    if (text == QLatin1String("null")) return std::nullopt;
    return text;
}

// maxHeight is stored as null, so every reading test expects it to be absent.
Json fullItemJson() {
    return Json::parse(R"({"type": "GadgetJournalMetric", "x": 3, "y": -2, "width": 5, "height": 2, "minWidth": 3,
        "minHeight": 2, "maxWidth": 10, "maxHeight": null, "parameter": "AnalysisMetrics.winRate",
        "statusAsString": "{\"period\":\"week\"}"})");
}

}  // namespace

TEST(EditableLayoutItem, WrittenAndReadBackKeepsEveryFieldAndTheKeyOrder) {
    const Json stored = fullItemJson();
    auto item = EditableLayoutItem::fromJson(stored, keepParameter);
    EXPECT_EQ(item->type, QStringLiteral("GadgetJournalMetric"));
    EXPECT_EQ(item->x, 3);
    EXPECT_EQ(item->y, -2) << "a negative position in range is kept";
    EXPECT_EQ(item->maxWidth, 10);
    EXPECT_FALSE(item->maxHeight.has_value());
    EXPECT_EQ(item->parameter, QStringLiteral("AnalysisMetrics.winRate"));
    // Comparing the dumps checks the key order as well as the values.
    EXPECT_EQ(item->toJson().dump(), stored.dump());

    // No parameter is written as the text "null" and comes back as none through the builder.
    item->parameter.reset();
    // A missing parameter is written as the text "null" and not as JSON null, so it reads back as
    // none only through a builder that knows that text.
    const Json written = item->toJson();
    EXPECT_EQ(written["parameter"], "null");
    EXPECT_FALSE(EditableLayoutItem::fromJson(written, keepParameter)->parameter.has_value());
}

TEST(EditableLayoutItem, ReadingStopsAtTheFirstAbsentOrWronglyTypedKey) {
    struct Case {
        const char* name;
        std::function<void(Json&)> damage;
        // Fields expected read: type, x, y, width, height, minWidth, minHeight, maxWidth, statusAsString.
        QString type;
        // The defaults seen after reading stops are type "", x and y 0, width to minHeight 1,
        // maxWidth none and status "".
        int x, y, width, height, minWidth, minHeight;
        std::optional<int> maxWidth;
        QString status;
    };
    const QString t = QStringLiteral("GadgetJournalMetric");
    const QString s = QStringLiteral("{\"period\":\"week\"}");
    // Traces: in "width missing", type, x and y are read before width, and everything from width
    // on keeps its default. In "x written 1.0", a float is refused for an int, so y stays 0 as
    // well. An absent maxWidth does not stop reading, so status is still read. A maxWidth of 4.5
    // does stop it, leaving status "".
    const std::vector<Case> cases{
        {"complete", [](Json&) {}, t, 3, -2, 5, 2, 3, 2, 10, s},
        {"width missing", [](Json& j) { j.erase("width"); }, t, 3, -2, 1, 1, 1, 1, std::nullopt, ""},
        {"x written 1.0", [](Json& j) { j["x"] = 1.0; }, t, 0, 0, 1, 1, 1, 1, std::nullopt, ""},
        {"type not text", [](Json& j) { j["type"] = 7; }, "", 0, 0, 1, 1, 1, 1, std::nullopt, ""},
        {"minHeight as text", [](Json& j) { j["minHeight"] = "2"; }, t, 3, -2, 5, 2, 3, 1, std::nullopt, ""},
        {"maxWidth absent", [](Json& j) { j.erase("maxWidth"); }, t, 3, -2, 5, 2, 3, 2, std::nullopt, s},
        {"maxWidth 4.5", [](Json& j) { j["maxWidth"] = 4.5; }, t, 3, -2, 5, 2, 3, 2, std::nullopt, ""},
        {"status missing", [](Json& j) { j.erase("statusAsString"); }, t, 3, -2, 5, 2, 3, 2, 10, ""},
        {"height a bool", [](Json& j) { j["height"] = true; }, t, 3, -2, 5, 1, 1, 1, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json stored = fullItemJson();
        c.damage(stored);
        auto item = EditableLayoutItem::fromJson(stored, keepParameter);
        EXPECT_EQ(item->type, c.type);
        EXPECT_EQ(item->x, c.x);
        EXPECT_EQ(item->y, c.y);
        EXPECT_EQ(item->width, c.width);
        EXPECT_EQ(item->height, c.height);
        EXPECT_EQ(item->minWidth, c.minWidth);
        EXPECT_EQ(item->minHeight, c.minHeight);
        EXPECT_EQ(item->maxWidth, c.maxWidth);
        EXPECT_FALSE(item->maxHeight.has_value());
        EXPECT_EQ(item->statusAsString, c.status);
        // The parameter is read on its own, whatever stopped the rest.
        EXPECT_EQ(item->parameter, QStringLiteral("AnalysisMetrics.winRate"));
    }
    // An item that is not an object throws instead of reading as defaults.
    EXPECT_THROW(EditableLayoutItem::fromJson(Json::array(), keepParameter), JsonFieldError);
}

TEST(EditableLayoutItem, ParameterThatIsNotTextOrThatTheBuilderRefusesIsNone) {
    Json stored = fullItemJson();
    stored["parameter"] = 12;
    // A number for the parameter gives none without calling on the text.
    EXPECT_FALSE(EditableLayoutItem::fromJson(stored, keepParameter)->parameter.has_value());
    stored["parameter"] = "AnalysisMetrics.winRate";
    const auto failing = [](const QString&) -> std::optional<QString> { throw std::runtime_error("no such metric"); };
    test::TempSupportFolder folder;
    // A builder that throws does not fail the item; its parameter is left as none.
    EXPECT_FALSE(EditableLayoutItem::fromJson(stored, failing)->parameter.has_value());
}

// The journal's parameter is the metric named after the first point, whether stored by this
// version or in the camel case of earlier ones; it is kept in its own text form.
TEST(EditableLayoutItem, JournalParameterReadsTheMetricByName) {
    // Both the snake case and camel case spellings of realized_pnl and win_rate give the same
    // metric.
    const std::pair<const char*, AnalysisMetrics> cases[] = {
        {"AnalysisMetrics.realized_pnl", AnalysisMetrics::realized_pnl},
        {"AnalysisMetrics.realizedPnl", AnalysisMetrics::realized_pnl},
        {"AnalysisMetrics.winRate", AnalysisMetrics::win_rate},
        {"AnalysisMetrics.win_rate", AnalysisMetrics::win_rate},
        {"AnalysisMetrics.realizedPnlAvg", AnalysisMetrics::realized_pnl_avg},
        {"AnalysisMetrics.unrealizedPnl", AnalysisMetrics::unrealized_pnl},
        {"AnalysisMetrics.tradesCount", AnalysisMetrics::trades_count},
        {"AnalysisMetrics.biggestProfit", AnalysisMetrics::biggest_profit},
        {"AnalysisMetrics.biggestLoss", AnalysisMetrics::biggest_loss},
        {"AnalysisMetrics.riskScore", AnalysisMetrics::risk_score},
        {"AnalysisMetrics.drawdownAbsolute", AnalysisMetrics::drawdown_absolute},
        {"AnalysisMetrics.drawdownRelative", AnalysisMetrics::drawdown_relative},
        {"AnalysisMetrics.feeOrCommission", AnalysisMetrics::feeOrCommission},
        {"AnalysisMetrics.equity", AnalysisMetrics::equity},
        {"AnalysisMetrics.withdrawal", AnalysisMetrics::withdrawal},
    };
    for (const auto& [text, metric] : cases) {
        SCOPED_TRACE(text);
        const std::optional<QString> read = JournalSectionContext::editableLayoutParameterBuilder(text);
        EXPECT_EQ(JournalSectionContext::parameterMetric(read), metric);
        // Whatever the stored spelling, the text kept is "AnalysisMetrics." followed by enumName
        // of the metric.
        EXPECT_EQ(read, QString::fromStdString("AnalysisMetrics." + enumName(metric)));
    }
    Json stored = fullItemJson();
    stored["parameter"] = "AnalysisMetrics.realizedPnl";
    const auto item = EditableLayoutItem::fromJson(stored, &JournalSectionContext::editableLayoutParameterBuilder);
    // The item is read with the journal builder, so the camel case realizedPnl is written back as
    // realized_pnl.
    EXPECT_EQ(item->toJson()["parameter"], "AnalysisMetrics.realized_pnl") << "written back by its current name";

    // "null" is none without a word; an unknown name is none and logged.
    test::TempSupportFolder folder;
    EXPECT_FALSE(JournalSectionContext::editableLayoutParameterBuilder("null").has_value());
    // "null" stands for no parameter, so it must not be logged as unknown.
    EXPECT_FALSE(folder.logText().contains(QStringLiteral("Unknown gadget parameter")));
    // These are an unknown metric, another prefix, an empty name after the prefix, and a bare name
    // without the prefix; each gives none.
    for (const char* unknown : {"AnalysisMetrics.sharpe", "Colors.red", "AnalysisMetrics.", "win_rate"}) {
        SCOPED_TRACE(unknown);
        EXPECT_FALSE(JournalSectionContext::editableLayoutParameterBuilder(unknown).has_value());
    }
    // The log quotes the text as stored, prefix or not.
    EXPECT_TRUE(folder.logText().contains(QStringLiteral("Unknown gadget parameter: AnalysisMetrics.sharpe")));
    EXPECT_TRUE(folder.logText().contains(QStringLiteral("Unknown gadget parameter: win_rate")));
}

TEST(EditableLayoutItem, OutOfRangeStoredCellsAreClampedAndLogged) {
    test::TempSupportFolder folder;
    Json stored = fullItemJson();
    stored["x"] = 50000000000LL;
    stored["y"] = -20000;
    stored["width"] = 0;
    stored["height"] = 4000;
    stored["maxWidth"] = 18446744073709551615ULL;
    // The five values test each clamp: x is far beyond int and y far below, so they go to the
    // positive and negative positionLimit. Width 0 is raised to 1, while height 4000 and the
    // largest unsigned 64-bit maxWidth are brought down to maxCells.
    auto item = EditableLayoutItem::fromJson(stored, keepParameter);
    EXPECT_EQ(item->x, EditableLayoutItem::positionLimit);
    EXPECT_EQ(item->y, -EditableLayoutItem::positionLimit);
    EXPECT_EQ(item->width, 1);
    EXPECT_EQ(item->height, EditableLayoutItem::maxCells);
    EXPECT_EQ(item->maxWidth, EditableLayoutItem::maxCells);
    EXPECT_EQ(item->statusAsString, QStringLiteral("{\"period\":\"week\"}")) << "a clamp does not stop the reading";
    // The log names the key and the raw value as stored.
    EXPECT_TRUE(folder.logText().contains(QStringLiteral("\"x\" of 50000000000 is out of range")));
}
