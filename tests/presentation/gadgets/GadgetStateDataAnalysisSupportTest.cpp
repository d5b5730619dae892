/*
 * Tests how a gadget built on GadgetStateDataAnalysisSupport moves between progress, content and
 * error views as the shared analysis runs, fails or the section's period changes. ProbeGadget
 * counts its content builds and labels its content with the period start, and ProbeWindow shows it
 * in a themed window of a chosen width so layout can be measured. The remaining tests check that
 * GadgetBuilders builds a gadget only for an exactly matching type name, and that a gadget reads
 * its settings text only when it is a JSON object.
 */
#include "presentation/gadgets/GadgetStateDataAnalysisSupport.h"

#include <QLabel>
#include <nlohmann/json.hpp>
#include <QTest>
#include <gtest/gtest.h>

#include "presentation/gadgets/GadgetBuilders.h"
#include "presentation/gadgets/GadgetStateViews.h"
#include "presentation/gadgets/GadgetTestSupport.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeScope.h"
#include "support/AsyncTestSupport.h"

using namespace zt;
using namespace zt::test;

namespace {

// A gadget whose content tells the period it was built for.
class ProbeGadget : public GadgetStateDataAnalysisSupport {
public:
    using GadgetStateDataAnalysisSupport::GadgetStateDataAnalysisSupport;
    // Incremented on each content build, so the tests can prove content is rebuilt on a period
    // change and never built while an error shows.
    int builds = 0;

protected:
    QWidget* buildAnalysisContent() override {
        ++builds;
        const auto from = fromValue();
        // With no period start set the label reads "all"; otherwise it holds the start in ISO
        // form, for example "2024-05-21T00:00:00".
        return new QLabel(from ? from->toString(Qt::ISODate) : QStringLiteral("all"));
    }
};

struct ProbeWindow {
    // The default width of 500 is the wide case; the error test also opens a 299 pixel window to
    // get the icon-only layout.
    explicit ProbeWindow(GadgetFixture& fixture, int width = 500, const AppLocalizations& texts = AppLocalizations::english())
        : window(true, texts) {
        gadget = new ProbeGadget(fixture.item(QStringLiteral("Probe")), fixture.section, fixture.environment());
        window.scope->setContent(gadget);
        window.scope->resize(width, 200);
        window.show();
        // The window must be exposed before widths and text rects are measured.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.scope));
    }
    // Null whenever the content is not an error view, which lets pumpUntil wait for the error to
    // appear.
    GadgetErrorView* error() const { return qobject_cast<GadgetErrorView*>(gadget->content()); }

    ScopedWindow window;
    ProbeGadget* gadget = nullptr;
};

}  // namespace

TEST(GadgetStateDataAnalysisSupport, ShowsProgressUntilTheAnalysisCompletesThenFollowsThePeriod) {
    GadgetFixture fixture;
    // The one second delay on the fake clock keeps the analysis pending while the window opens, so
    // the gadget starts in progress.
    fixture.sources->transactionsDelay = std::chrono::seconds(1);
    fixture.analysis.analyse();
    ProbeWindow probe(fixture);
    EXPECT_EQ(probe.gadget->stateView(), GadgetStateDataAnalysisSupport::StateView::progress);
    EXPECT_TRUE(qobject_cast<GadgetProgressView*>(probe.gadget->content()));

    // Advancing the fake clock releases the delayed transactions; events are then pumped until the
    // analysis result reaches the gadget.
    fixture.clock->advance(std::chrono::seconds(1));
    ASSERT_TRUE(pumpUntil([&] { return probe.gadget->stateView() == GadgetStateDataAnalysisSupport::StateView::content; }));
    auto* label = qobject_cast<QLabel*>(probe.gadget->content());
    ASSERT_TRUE(label);
    // "all" because the section has no period start yet.
    EXPECT_EQ(label->text(), QStringLiteral("all"));

    // A period change builds the content again over the same summary.
    fixture.section->from.setValue(QDateTime(QDate(2024, 5, 21), QTime(0, 0)));
    // The label is read right after setValue with no pumping, so the rebuild is expected to happen
    // synchronously.
    label = qobject_cast<QLabel*>(probe.gadget->content());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("2024-05-21T00:00:00"));
    // One build when the analysis finished and one for the period change.
    EXPECT_EQ(probe.gadget->builds, 2);

    // A new analysis, followed once the section says so, shows progress again.
    fixture.analysis.analyse();
    // The test calls buildContent itself; since the new analysis is still pending, the gadget
    // shows progress again instead of the old summary.
    probe.gadget->buildContent();
    EXPECT_EQ(probe.gadget->stateView(), GadgetStateDataAnalysisSupport::StateView::progress);
}

TEST(GadgetStateDataAnalysisSupport, NotConnectedAndFailuresShowTheirTextsAndOnlyTheIconWhenNarrow) {
    struct Case {
        const char* name;
        bool connected;
        bool unknownCurrency;
        bool failingTransactions;
        const AppLocalizations* texts;
        QString message;
    };
    const Case cases[] = {
        {"not connected", false, false, false, &AppLocalizations::english(),
         QStringLiteral("To access the trading journal, please log in to a broker.")},
        {"no conversion", true, true, false, &AppLocalizations::english(), QStringLiteral("Analysis Error detected")},
        {"transactions fail", true, false, true, &AppLocalizations::english(),
         QStringLiteral("Analysis Error detected")},
        {"French", true, true, false, &AppLocalizations::french(), QStringLiteral("Erreur d'analyse détectée")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GadgetFixture fixture;
        fixture.sources->isConnected = c.connected;
        // A currency the analysis cannot convert makes it fail with the generic analysis error
        // text.
        if (c.unknownCurrency) fixture.sources->currency = QStringLiteral("XXX");
        if (c.failingTransactions) fixture.sources->transactionsError = QStringLiteral("down");
        fixture.analysis.analyse();
        ProbeWindow wide(fixture, 500, *c.texts);
        ASSERT_TRUE(pumpUntil([&] { return wide.error() != nullptr; }));
        EXPECT_EQ(wide.error()->message(), c.message);
        EXPECT_TRUE(wide.error()->showsText());
        // An error view replaces the content without buildAnalysisContent ever running.
        EXPECT_EQ(wide.gadget->builds, 0);
        // The row fits: icon, gap and text inside the cell.
        EXPECT_LE(wide.error()->textRect().left() + wide.error()->sizeHint().width() - wide.error()->iconSize() -
                      ApplicationTheme::of(wide.error()).gap,
                  wide.error()->width() + 0.5);

        // A second window over the same fixture and analysis, narrow enough that the error view
        // drops its text.
        ProbeWindow narrow(fixture, 299, *c.texts);
        ASSERT_TRUE(pumpUntil([&] { return narrow.error() != nullptr; }));
        EXPECT_FALSE(narrow.error()->showsText());
        EXPECT_TRUE(narrow.error()->textRect().isEmpty());
        EXPECT_EQ(narrow.error()->iconSize(), 32) << "twice the panel's icon size";
    }
}

TEST(GadgetBuilders, BuildsARegisteredKindByItsExactTypeAndAnEmptyViewOtherwise) {
    GadgetFixture fixture;
    GadgetBuilders builders;
    // Registration is keyed by the exact type string.
    builders.add<ProbeGadget>(QStringLiteral("Probe"));
    std::unique_ptr<QWidget> probe(builders.build(fixture.item(QStringLiteral("Probe")), fixture.section, fixture.environment()));
    auto* gadget = qobject_cast<GadgetWidget*>(probe.get());
    ASSERT_TRUE(gadget);
    // The built gadget follows the fixture section's period start property.
    EXPECT_EQ(gadget->from(), &fixture.section->from);
    // "probe" differs from the registered "Probe" only in case, yet no gadget is built for it.
    std::unique_ptr<QWidget> other(builders.build(fixture.item(QStringLiteral("probe")), fixture.section, fixture.environment()));
    EXPECT_FALSE(qobject_cast<GadgetWidget*>(other.get()));
    // The fallback for an unknown type is an empty widget with no children.
    EXPECT_EQ(other->children().size(), 0);
}

TEST(GadgetWidget, ReadsItsSettingsTextAsAnObjectOrNone) {
    GadgetFixture fixture;
    const std::pair<QString, bool> cases[] = {
        {QString(), false}, {QStringLiteral("not json"), false}, {QStringLiteral("[1]"), false},
        {QStringLiteral("{\"a\":1}"), true}};
    for (const auto& [text, readable] : cases) {
        // Built with no section, so from() must be null.
        ProbeGadget gadget(fixture.item(QStringLiteral("Probe"), text), nullptr, fixture.environment());
        EXPECT_EQ(gadget.readStatus().has_value(), readable) << text.toStdString();
        EXPECT_EQ(gadget.from(), nullptr);
    }
    ProbeGadget gadget(fixture.item(QStringLiteral("Probe")), nullptr, fixture.environment());
    Json status = Json::object();
    status["metric"] = "dividend";
    status["unit"] = "week";
    gadget.writeStatus(status);
    // writeStatus stores the object as compact JSON text, without spaces, in the item's
    // statusAsString.
    EXPECT_EQ(gadget.item()->statusAsString, QStringLiteral("{\"metric\":\"dividend\",\"unit\":\"week\"}"));
}
