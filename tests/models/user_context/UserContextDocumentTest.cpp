/*
 * Tests the whole user context document. The fixture must read and write back to the same text,
 * and indicators stored in the interim form must be written in the current form. Required
 * top-level keys fail the document, while values of the wrong kind fall back. Further tests cover
 * the theme and colour scheme texts, pages, sections and brokers that are skipped while their
 * siblings stay, the keys common to sections, metrics and journal sections, and the finder
 * helpers. firstDifference turns a text mismatch into one readable line, and minimalDocument is
 * the small document the other tests start from.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <functional>

#include "core/drawing/ColorExtensions.h"
#include "models/user_context/ChartingSectionContext.h"
#include "models/user_context/JournalSectionContext.h"
#include "models/user_context/MetricsSectionContext.h"
#include "models/user_context/UserContext.h"
#include "models/user_context/UserContextTestSupport.h"

namespace zt {
namespace {

using test::Workspace;

// The first line where the texts differ, or "" when they are the same.
std::string firstDifference(const std::string& written, const std::string& expected) {
    const QStringList a = QString::fromStdString(written).split(QLatin1Char('\n'));
    const QStringList b = QString::fromStdString(expected).split(QLatin1Char('\n'));
    // Walking to the longer length and padding with "<end>" reports a missing or extra line as
    // well as a changed one.
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QString left = a.value(i, QStringLiteral("<end>")), right = b.value(i, QStringLiteral("<end>"));
        if (left != right)
            return "line " + std::to_string(i + 1) + ": wrote " + left.toStdString() + ", expected " + right.toStdString();
    }
    // The lines matched, so the final whole-text comparison catches any difference the split did
    // not show.
    return written == expected ? "" : "line ends differ";
}

Json minimalDocument() {
    return Json{{"version", "1.0.0"}, {"theme", "dark"}, {"locale", "en"}, {"currency", "USD"},
                {"pagesContexts", Json::array()}, {"brokersContexts", Json::array()}, {"colorScheme", "#ff6e62e5"}};
}

TEST(UserContextDocument, FullFixtureReadsAndWritesBackToTheSameText) {
    const QByteArray text = test::fixtureText(QStringLiteral("user_context.json"));
    ASSERT_FALSE(text.isEmpty());
    Workspace workspace;
    UserContextDocumentInfo info;
    // info receives the version and theme, which are not kept in the context and are given back to
    // toJson.
    auto context = UserContext::fromJson(Json::parse(text.toStdString()), workspace.environment(), &info);

    EXPECT_EQ(info.version, QStringLiteral("1.4.2"));
    EXPECT_TRUE(info.isDarkTheme);
    // The fixture ends with a newline, so one is appended to the two-space dump before the texts
    // are compared.
    EXPECT_EQ(firstDifference(context->toJson(info).dump(2) + "\n", text.toStdString()), "");

    // The tree is what the document holds, instruments shared with the provider.
    ASSERT_EQ(context->pagesContexts.size(), 2u);
    auto page = context->findPageContext<ChartPageContext>();
    ASSERT_EQ(page->sectionsContexts.size(), 4u);
    auto charting = page->findSectionContext<ChartingSectionContext>();
    ASSERT_EQ(charting->chartingViews.size(), 2u);
    EXPECT_EQ(charting->chartingViews[0]->chartingContexts().size(), 2u);
    EXPECT_EQ(charting->chartingViews[1]->chartingContexts().size(), 1u);
    // Pointer equality shows the second view is the current one, not a copy of it.
    EXPECT_EQ(charting->currentChartingView(), charting->chartingViews[1]);
    EXPECT_EQ(charting->chartingViews[0]->currentChartingContext()->drawingContext.commands.size(), 2u);
    // The watch list symbol equals the provider's instrument, so the instruments are shared with
    // the provider instead of being made again.
    EXPECT_EQ(charting->watchLists[0]->symbols[0], workspace.instruments.instrument("Binance", "BTCUSDT"));
    EXPECT_EQ(page->findSectionContext<MetricsSectionContext>()->ticker.value()->symbol, QStringLiteral("BTCUSDT"));
    EXPECT_EQ(context->colorScheme, Color::fromArgb32(0xFF2196F3));
    EXPECT_TRUE(workspace.sink->events.empty()) << "reading announces nothing";
}

// Every indicator context of the document, wherever its chart is.
void forEachIndicatorContext(Json& node, const std::function<void(Json&)>& visit) {
    // It stops at a node that holds indicatorsContext and visits each of its contexts without
    // looking inside them. Any other object or array is searched child by child.
    if (node.is_object() && node.contains("indicatorsContext")) {
        for (Json& context : node["indicatorsContext"]["contexts"]) visit(context);
        return;
    }
    if (node.is_structured())
        for (Json& child : node) forEachIndicatorContext(child, visit);
}

TEST(UserContextDocument, IndicatorsSavedInTheInterimFormReadAndAreWrittenInTheCurrentForm) {
    test::TempSupportFolder home;
    Json expected = Json::parse(test::fixtureText(QStringLiteral("user_context.json")).toStdString());
    // Earlier builds wrote "visible" last but one and the properties as a map.
    Json interim = expected;
    // It rebuilds each context in the interim form: isVisible is removed, and visible is put back
    // after it, followed by the properties as a map.
    forEachIndicatorContext(interim, [](Json& context) {
        const bool visible = context["isVisible"].get<bool>();
        context.erase("isVisible");
        context.erase("properties");
        context["visible"] = visible;
        context["properties"] = Json{{"color", {{"className", "ColorValue"}, {"value", 4283215696u}}}};
    });
    // Properties stored as a map are not carried over, so the expected text holds empty lists.
    forEachIndicatorContext(expected, [](Json& context) { context["properties"] = Json::array(); });

    Workspace workspace;
    UserContextDocumentInfo info;
    auto context = UserContext::fromJson(interim, workspace.environment(), &info);
    auto charting = context->findPageContext<ChartPageContext>()->findSectionContext<ChartingSectionContext>();
    // Per the fixture, the current chart of the second view holds the Volume indicator, stored as
    // visible, while the first indicator of the first view is stored as hidden.
    auto volume = charting->chartingViews[1]->currentChartingContext()->indicatorsContext.contexts.at(0);
    EXPECT_EQ(volume->name, QStringLiteral("Volume indicator"));
    EXPECT_TRUE(volume->isVisible);
    EXPECT_FALSE(charting->chartingViews[0]->chartingContexts()[0]->indicatorsContext.contexts.at(0)->isVisible);
    EXPECT_EQ(firstDifference(context->toJson(info).dump(2), expected.dump(2)), "");
}

TEST(UserContextDocument, RequiredTopLevelKeysFailTheDocument) {
    // Removing any one of these four keys must throw, and so must a document that is not an
    // object.
    for (const char* key : {"version", "theme", "locale", "currency"}) {
        Workspace workspace;
        Json document = minimalDocument();
        document.erase(key);
        EXPECT_THROW(UserContext::fromJson(document, workspace.environment()), JsonFieldError) << key;
    }
    Workspace workspace;
    EXPECT_THROW(UserContext::fromJson(Json::array(), workspace.environment()), JsonFieldError);
}

TEST(UserContextDocument, TopLevelValuesOfTheWrongKindFallBack) {
    test::TempSupportFolder folder;
    Workspace workspace;
    Json document = minimalDocument();
    document["version"] = "0.0.1";  // another version reads normally
    document["locale"] = 3;
    document["currency"] = false;
    document["pagesContexts"] = "nope";
    UserContextDocumentInfo info;
    // Unlike the required keys, a locale, currency or pages value of the wrong kind reads as "en",
    // "USD" or no pages, and is logged.
    auto context = UserContext::fromJson(document, workspace.environment(), &info);
    EXPECT_EQ(info.version, QStringLiteral("0.0.1"));
    EXPECT_EQ(context->locale, QStringLiteral("en"));
    EXPECT_EQ(context->currency, QStringLiteral("USD"));
    EXPECT_TRUE(context->pagesContexts.empty());
    EXPECT_TRUE(folder.logText().contains(QStringLiteral("Json serialization error")));
}

TEST(UserContextDocument, ThemeIsDarkOnlyForDarkAndLightIsWrittenAsWhite) {
    struct Case {
        Json theme;
        bool dark;
    };
    // Only the exact text "dark" is dark, so "Dark", "light" and a number are not.
    for (const Case& c : {Case{"dark", true}, Case{"white", false}, Case{"light", false}, Case{"Dark", false},
                          Case{42, false}}) {
        Workspace workspace;
        Json document = minimalDocument();
        document["theme"] = c.theme;
        // info starts with the opposite theme, so the check shows that fromJson set it.
        UserContextDocumentInfo info{QString(), !c.dark};
        auto context = UserContext::fromJson(document, workspace.environment(), &info);
        EXPECT_EQ(info.isDarkTheme, c.dark) << c.theme.dump();
        // Light themes are always written as "white", whatever text was stored.
        EXPECT_EQ(context->toJson(info)["theme"], c.dark ? "dark" : "white") << c.theme.dump();
    }
}

TEST(UserContextDocument, ColorSchemeTexts) {
    struct Case {
        Json stored;  // null: key absent
        const char* written;
    };
    const Case cases[] = {
        {"6e62e5", "#ff6e62e5"},     // six digits without "#" are opaque
        {"#80FF0000", "#80ff0000"},  // eight digits, upper case
        {"ff#2196#f3", "#ff2196f3"}, // "#" anywhere is ignored
        {"#12345", "#ff6e62e5"},     // neither six nor eight digits: the purple default
        {"#1234567890", "#ff6e62e5"},
        {"#gg0000", "#ff6e62e5"},
        {7, "#ff6e62e5"},
        {nullptr, "#ff6e62e5"},
    };
    for (const Case& c : cases) {
        Workspace workspace;
        Json document = minimalDocument();
        if (c.stored.is_null()) document.erase("colorScheme");
        else document["colorScheme"] = c.stored;
        auto context = UserContext::fromJson(document, workspace.environment());
        EXPECT_EQ(context->toJson({})["colorScheme"], c.written) << c.stored.dump();
    }
}

TEST(UserContextDocument, EveryByteOfAColourSurvivesTheRoundTrip) {
    // Each byte is repeated in all four channels, for example 10 gives "#0a0a0a0a", so every value
    // of every channel is parsed and formatted back.
    for (int value = 0; value < 256; ++value) {
        const QString text = QStringLiteral("#%1%1%1%1").arg(value, 2, 16, QLatin1Char('0'));
        EXPECT_EQ(ColorExtensions::toHexString(ColorExtensions::fromHexString(text)), text);
    }
}

TEST(UserContextDocument, ElementsThatDoNotReadAreSkippedAndTheirSiblingsKept) {
    test::TempSupportFolder folder;
    Workspace workspace;
    Json document = minimalDocument();
    Json plain{{"type", ""}, {"id", "plain-1"}, {"displayName", "default"}, {"className", "SectionContext"}};
    Json unknown = plain;
    unknown["className"] = "ScreenerSectionContext";
    Json noId{{"type", "journal_section"}, {"className", "JournalSectionContext"}};
    Json chartingMissingIndex{{"type", "charting_section"}, {"id", "c-1"}, {"className", "ChartingSectionContext"},
                              {"currentChartingViewId", ""}, {"indicatorFavoritesContext", {{"favoritesIndicators", Json::array()}}},
                              {"dockingLayout", ""}};
    Json metrics{{"type", "metrics_section"}, {"id", "m-1"}, {"className", "MetricsSectionContext"}};
    // Pages: the middle page, of the kind GridPageContext, is skipped. Sections: plain-1 is kept,
    // an unknown class name is skipped, the section without an id is skipped, the charting section
    // missing currentWatchlistIndex is skipped, and the metrics section is kept.
    document["pagesContexts"] = Json::array(
        {Json{{"className", "ChartPageContext"}, {"sectionsContexts", {plain, unknown, noId, chartingMissingIndex, metrics}}},
         Json{{"className", "GridPageContext"}, {"sectionsContexts", Json::array()}},
         Json{{"className", "ChartPageContext"}, {"sectionsContexts", Json::array()}}});
    // The Coinbase broker lacks portfolioId and is skipped, while Alpaca's numeric portfolioId
    // reads as "".
    document["brokersContexts"] = Json::array({Json{{"brokerId", "Binance"}, {"portfolioId", "a"}},
                                               Json{{"brokerId", "Coinbase"}},
                                               Json{{"brokerId", "Alpaca"}, {"portfolioId", 5}}});

    auto context = UserContext::fromJson(document, workspace.environment());

    ASSERT_EQ(context->pagesContexts.size(), 2u) << "the page of an unknown kind is skipped";
    const auto& sections = context->pagesContexts[0]->sectionsContexts;
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0]->id, QStringLiteral("plain-1"));
    EXPECT_EQ(sections[1]->id, QStringLiteral("m-1"));
    ASSERT_EQ(context->brokersContexts.size(), 2u);
    EXPECT_EQ(context->brokersContexts[0]->brokerId, QStringLiteral("Binance"));
    EXPECT_EQ(context->brokersContexts[1]->portfolioId, QString()) << "a value of the wrong kind reads as \"\"";
    const QString log = folder.logText();
    EXPECT_TRUE(log.contains(QStringLiteral("Unsupported page context")));
    EXPECT_TRUE(log.contains(QStringLiteral("Missing key \"portfolioId\"")));
    EXPECT_TRUE(log.contains(QStringLiteral("Missing key \"currentWatchlistIndex\"")));
}

TEST(UserContextDocument, SectionCommonKeys) {
    Workspace workspace;
    // This is the form of a random version 4 UUID, used to check that a new id was made.
    const QRegularExpression v4(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));

    // An earlier form: no "type", the id names the kind, a new id is made.
    auto earlier = SectionsContextFactory::fromJson(
        Json{{"id", "journal_section"}, {"className", "JournalSectionContext"}}, workspace.environment());
    // In the earlier form the id holds the kind, so it becomes the type, a new random id is made,
    // and the class name still picks JournalSectionContext.
    EXPECT_EQ(earlier->type, QStringLiteral("journal_section"));
    EXPECT_TRUE(v4.match(earlier->id).hasMatch()) << earlier->id.toStdString();
    EXPECT_EQ(earlier->displayName, QStringLiteral("default")) << "an absent display name reads as \"default\"";
    EXPECT_NE(std::dynamic_pointer_cast<JournalSectionContext>(earlier), nullptr);

    // A "type" without an "id" fails.
    EXPECT_THROW(SectionsContextFactory::fromJson(Json{{"type", "metrics_section"}, {"className", "MetricsSectionContext"}},
                                                  workspace.environment()),
                 JsonFieldError);

    // A plain section writes back with no kind-specific keys.
    const Json plain{{"type", ""}, {"id", "p"}, {"displayName", "Notes"}, {"className", "SectionContext"}};
    auto section = SectionsContextFactory::fromJson(plain, workspace.environment());
    EXPECT_EQ(section->className(), QStringLiteral("SectionContext"));
    // Equality with the stored Json shows a plain section writes exactly its four common keys.
    EXPECT_EQ(section->toJson(), plain);

    // Without a className, the factory cannot pick a kind and throws.
    EXPECT_THROW(SectionsContextFactory::fromJson(Json{{"type", ""}, {"id", "p"}}, workspace.environment()), JsonFieldError);
}

TEST(UserContextDocument, MetricsAndJournalSections) {
    test::TempSupportFolder folder;
    Workspace workspace;
    // A metrics section saved without a ticker reads back with the invalid ticker set.
    auto metrics = std::make_shared<MetricsSectionContext>();
    EXPECT_FALSE(metrics->ticker.value().has_value());
    // A metrics section with no ticker is written and read back, and the invalid ticker is set
    // rather than none.
    auto reread = MetricsSectionContext::fromJson(metrics->toJson(), workspace.environment());
    ASSERT_TRUE(reread->ticker.value().has_value());
    EXPECT_EQ(*reread->ticker.value(), Ticker::invalidTicker());
    Json withoutKey = metrics->toJson();
    withoutKey.erase("ticker");
    EXPECT_EQ(*MetricsSectionContext::fromJson(withoutKey, workspace.environment())->ticker.value(), Ticker::invalidTicker());

    // The journal's period: null, absent and unparsable texts give none.
    Json journal = JournalSectionContext().toJson();
    EXPECT_EQ(journal["displayName"], "Summary Journal");
    journal["from"] = "yesterday";
    journal.erase("to");
    // The first layout item is an object that reads, with defaults after its type, while the
    // number 5 is not an object and is skipped.
    journal["layoutItems"] = Json::array({Json{{"type", "metric_tile"}}, 5});
    auto read = JournalSectionContext::fromJson(journal, workspace.environment());
    EXPECT_FALSE(read->from.value().has_value());
    EXPECT_FALSE(read->to.value().has_value());
    EXPECT_EQ(read->layoutItems.size(), 1u);
    // The unparsable "from" text is logged, while the absent "to" simply gives none.
    EXPECT_TRUE(folder.logText().contains(QStringLiteral("Invalid date format yesterday")));
}

TEST(UserContextDocument, FindersReturnTheFirstMatch) {
    UserContext context;
    EXPECT_EQ(context.findPageContext<ChartPageContext>(), nullptr);
    auto first = std::make_shared<BrokerContext>(BrokerContext{QStringLiteral("Binance"), QStringLiteral("one")});
    auto second = std::make_shared<BrokerContext>(BrokerContext{QStringLiteral("Binance"), QStringLiteral("two")});
    context.brokersContexts = {first, second};
    // Both brokers share a broker id, so the finder must return the first in list order; an id
    // with no match gives null.
    EXPECT_EQ(context.findBrokerContext(QStringLiteral("Binance")), first);
    EXPECT_EQ(context.findBrokerContext(QStringLiteral("Alpaca")), nullptr);

    auto page = std::make_shared<ChartPageContext>();
    auto journalA = std::make_shared<JournalSectionContext>();
    auto journalB = std::make_shared<JournalSectionContext>();
    page->sectionsContexts = {std::make_shared<SectionContext>(), journalA, journalB};
    context.pagesContexts = {page};
    EXPECT_EQ(context.findPageContext<ChartPageContext>(), page);
    // The plain SectionContext is passed over, and journalA, the first of the two journals, is
    // returned.
    EXPECT_EQ(page->findSectionContext<JournalSectionContext>(), journalA);
    EXPECT_EQ(page->findSectionContext<ChartingSectionContext>(), nullptr);
}

}  // namespace
}  // namespace zt
