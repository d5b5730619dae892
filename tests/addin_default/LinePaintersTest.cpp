#include <gtest/gtest.h>

#include "DrawingChartFixture.h"
#include "addin_default/commands/DrawingCommandArrow.h"
#include "addin_default/commands/DrawingCommandLine.h"
#include "addin_default/commands/DrawingCommandLineHorizontal.h"
#include "addin_default/commands/DrawingCommandParallels.h"
#include "addin_default/commands/DrawingCommandPath.h"
#include "addin_default/commands/DrawingCommandPointer.h"
#include "core/drawing/ColorExtensions.h"

namespace zt::test {

namespace {

const QColor orange(255, 152, 0);
const QColor magenta(255, 0, 255);
const QColor yellow(255, 235, 59);

void saveLinePicture(const QImage& image, const QString& name) {
    EXPECT_TRUE(image.save(screenshotFolder() + QLatin1Char('/') + name)) << name.toStdString();
}

// Pixels of the main sub-window, by its own coordinates, on the grabbed chart view.
struct LinePicture {
    QImage image;
    QPoint origin;
    QColor at(int x, int y) const { return image.pixelColor(origin + QPoint(x, y)); }
};

LinePicture linePicture(DrawingChartFixture& f) {
    return {f.grab(), f.chart().main().mapTo(f.chart().view, QPoint(0, 0))};
}

void setColor(DrawingCommand& d, const char* name, QColor color, int thickness = 1) {
    auto border = d.findValue<BorderValue>(QString::fromLatin1(name));
    ASSERT_TRUE(border);
    border->color = Color::fromQColor(color);
    border->thickness = thickness;
}

// Lengths of the runs of pixels that match, and of those that do not, along a row.
std::pair<std::vector<int>, std::vector<int>> runs(const LinePicture& p, int y, int from, int to,
                                                   const std::function<bool(QColor)>& match) {
    std::vector<int> on, off;
    int length = 0;
    bool state = match(p.at(from, y));
    for (int x = from; x <= to; ++x) {
        const bool m = match(p.at(x, y));
        if (m == state) {
            ++length;
            continue;
        }
        (state ? on : off).push_back(length);
        state = m;
        length = 1;
    }
    // The runs cut by the ends are not whole.
    if (!on.empty()) on.erase(on.begin());
    if (!off.empty()) off.erase(off.begin());
    return {on, off};
}

void expectDashes(const std::pair<std::vector<int>, std::vector<int>>& r) {
    ASSERT_GE(r.first.size(), 4u);
    for (int n : r.first) EXPECT_NEAR(n, 6, 1);
    for (int n : r.second) EXPECT_NEAR(n, 6, 1);
}

}  // namespace

TEST(LinePaintersTest, AHorizontalLineIsPaintedInItsColourAndThicknessAcrossThePane) {
    DrawingChartFixture f;
    auto line = f.activateNew<DrawingCommandLineHorizontal>();
    f.click({600, 480});
    setColor(*line, "Line", orange, 3);
    f.chart().engine().onExit(f.chart().snapshot());
    const LinePicture p = linePicture(f);
    for (int x : {5, 40, 820}) {
        EXPECT_TRUE(near(p.at(x, 479), orange)) << x;
        EXPECT_TRUE(near(p.at(x, 480), orange)) << x;
        EXPECT_FALSE(near(p.at(x, 477), orange, 60)) << x;
        EXPECT_FALSE(near(p.at(x, 482), orange, 60)) << x;
    }
    // Nothing beyond the chart area, in the price column.
    EXPECT_FALSE(near(p.at(860, 480), orange, 60));
}

// A 1-px line made by a click fills the clicked row (or column) in its full colour and leaves
// the rows beside it as they were.
TEST(LinePaintersTest, OnePixelLinesFromClicksFillTheClickedRowInTheirFullColour) {
    DrawingChartFixture f;
    f.chart().engine().onExit(f.chart().snapshot());
    const LinePicture under = linePicture(f);
    auto horizontal = f.activateNew<DrawingCommandLineHorizontal>();
    f.click({600, 301});
    setColor(*horizontal, "Line", orange, 1);
    auto vertical = f.activateNew<DrawingCommandLineVertical>();
    f.click({433, 200});
    setColor(*vertical, "Line", magenta, 1);
    f.chart().engine().onExit(f.chart().snapshot());
    const LinePicture p = linePicture(f);
    for (int x : {50, 250, 700}) {
        EXPECT_TRUE(near(p.at(x, 301), orange, 8)) << x;
        for (int y : {300, 302}) EXPECT_TRUE(near(p.at(x, y), under.at(x, y), 8)) << x << ", " << y;
    }
    for (int y : {50, 150, 420}) {
        EXPECT_TRUE(near(p.at(433, y), magenta, 8)) << y;
        for (int x : {432, 434}) EXPECT_TRUE(near(p.at(x, y), under.at(x, y), 8)) << x << ", " << y;
    }
}

// A stored line whose "Line" property is damaged still paints, with the tool's default line
// (blue, 1 px), and keeps what the document holds of its other properties.
TEST(LinePaintersTest, ADrawingReadWithOneDamagedPropertyPaintsWithTheToolsDefault) {
    struct Damage {
        const char* name;
        std::function<void(Json&)> apply;
    };
    const std::vector<Damage> damages = {
        {"a property that does not read", [](Json& line) { line["valueClassName"] = "NoSuchValue"; }},
        {"a property of another kind", [](Json& line) { line["valueClassName"] = "BoolValue"; line["value"] = BoolValue(true).toJson(); }},
    };
    for (const Damage& damage : damages) {
        DrawingChartFixture f;
        f.chart().engine().onExit(f.chart().snapshot());
        const LinePicture under = linePicture(f);
        auto made = f.activateNew<DrawingCommandLineHorizontal>();
        f.click({600, 301});
        made->findValue<TextValue>(QStringLiteral("Text"))->text = QStringLiteral("kept");
        Json stored = made->toJson();
        for (Json& property : stored["properties"])
            if (property["name"] == "Line") damage.apply(property);
        const DrawingCommandPtr read = DrawingCommand::fromJson(stored, f.addIns.drawingCommands());
        f.chart().drawings() = {read};
        f.chart().engine().onExit(f.chart().snapshot());
        const LinePicture p = linePicture(f);
        EXPECT_EQ(read->findValue<TextValue>(QStringLiteral("Text"))->text, QStringLiteral("kept")) << damage.name;
        for (int x : {50, 250, 700}) {
            EXPECT_TRUE(near(p.at(x, 301), QColor(33, 150, 243), 8)) << damage.name << " " << x;
            EXPECT_TRUE(near(p.at(x, 303), under.at(x, 303), 8)) << damage.name << " " << x;
        }
    }
}

// A label in the default white is painted in the theme's text colour on the light theme, so
// that it can be read; on the dark theme it stays white.
TEST(LinePaintersTest, DefaultWhiteLabelsStayLegibleInBothThemes) {
    for (const bool dark : {false, true}) {
        DrawingChartFixture f(1, dark);
        auto line = f.activateNew<DrawingCommandLineHorizontal>();
        f.click({600, 300});
        const LinePicture before = linePicture(f);
        line->findValue<TextValue>(QStringLiteral("Text"))->text = QStringLiteral("Support hebdomadaire");
        const LinePicture after = linePicture(f);
        int strong = 0, white = 0;
        for (int x = 250; x < 600; ++x)
            for (int y = 280; y < 320; ++y) {
                const QColor a = after.at(x, y), b = before.at(x, y);
                if (std::abs(a.lightness() - b.lightness()) > 100) ++strong;
                if (a.lightness() > 240 && b.lightness() < 200) ++white;
            }
        EXPECT_GT(strong, 40) << (dark ? "dark" : "light");
        EXPECT_EQ(white > 0, dark) << white;
    }
}

TEST(LinePaintersTest, AHiddenDrawingLeavesNoPixel) {
    DrawingChartFixture f;
    auto line = f.activateNew<DrawingCommandLineHorizontal>();
    f.click({600, 480});
    setColor(*line, "Line", orange, 3);
    line->setVisible(false);
    f.chart().engine().onExit(f.chart().snapshot());
    const LinePicture p = linePicture(f);
    for (int x = 0; x < 830; x += 3)
        for (int y = 470; y < 490; ++y) ASSERT_FALSE(near(p.at(x, y), orange, 40)) << x << ", " << y;
}

TEST(LinePaintersTest, TheArrowHasTwoTenPixelWings) {
    DrawingChartFixture f;
    auto arrow = f.activateNew<DrawingCommandArrow>();
    f.click({300, 478});
    f.click({500, 478});
    setColor(*arrow, "Arrow", magenta, 1);
    f.chart().engine().onExit(f.chart().snapshot());
    const LinePicture p = linePicture(f);
    const auto magentaish = [&](int x, int y) {
        const QColor c = p.at(x, y);
        return c.red() > 120 && c.blue() > 120 && c.green() < 90;
    };
    const auto anyAround = [&](double x, double y) {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (magentaish(static_cast<int>(x) + dx, static_cast<int>(y) + dy)) return true;
        return false;
    };
    // The wings end 10 px back from the tip, 5 px to either side (30 degrees).
    EXPECT_TRUE(anyAround(500 - 8.66 * 0.5, 478 - 2.5));
    EXPECT_TRUE(anyAround(500 - 8.66 * 0.5, 478 + 2.5));
    EXPECT_TRUE(anyAround(500 - 8.66, 478 - 5));
    EXPECT_TRUE(anyAround(500 - 8.66, 478 + 5));
    EXPECT_FALSE(anyAround(500 - 13, 478 - 7.5));
    EXPECT_FALSE(anyAround(500 - 13, 478 + 7.5));
    EXPECT_FALSE(anyAround(506, 478));
    EXPECT_TRUE(magentaish(400, 478));
}

TEST(LinePaintersTest, TheParallelsMiddleLineIsDashed) {
    DrawingChartFixture f;
    auto channel = f.activateNew<DrawingCommandParallels>();
    f.click({150, 462});
    f.click({450, 462});
    f.click({300, 498});
    ASSERT_EQ(channel->interactionStatus, DrawingCommandInteractionStatus::done);
    setColor(*channel, "Middle line", yellow, 1);
    f.chart().engine().onExit(f.chart().snapshot());
    const LinePicture p = linePicture(f);
    const auto isYellow = [](QColor c) { return near(c, yellow, 40); };
    // The middle line lies halfway, on row 480 or 479.
    auto r = runs(p, 480, 180, 420, isYellow);
    if (r.first.size() < 4) r = runs(p, 479, 180, 420, isYellow);
    expectDashes(r);
    // The band between the lines is filled.
    EXPECT_FALSE(near(p.at(300, 470), p.at(300, 455), 10));
}

TEST(LinePaintersTest, TheSelectedDrawingShowsRedHandles) {
    DrawingChartFixture f;
    auto line = f.activateNew<DrawingCommandLine>();
    f.click({300, 470});
    f.click({500, 490});
    f.click({400, 480});
    ASSERT_EQ(line->anchorPath().status, AnchorPathStatus::selected);
    f.hover({700, 300});
    const LinePicture p = linePicture(f);
    // Outlines of 1 px, smoothed: the red of the selected handles blends with what lies below.
    const auto reddish = [&](int x, int y) {
        const QColor c = p.at(x, y);
        return c.red() - std::max(c.green(), c.blue()) > 45;
    };
    const auto redAt = [&](int x, int y) { return reddish(x, y) || reddish(x - 1, y); };
    // The 8 x 8 squares around each handle: their left and right edges.
    EXPECT_TRUE(redAt(296, 470));
    EXPECT_TRUE(redAt(304, 467) || redAt(305, 467));  // above the line, which crosses the square
    EXPECT_TRUE(redAt(496, 493));  // below the line, which crosses the square
    EXPECT_FALSE(reddish(300, 470));  // an outline only
    EXPECT_FALSE(redAt(292, 470));
}

TEST(LinePaintersTest, TheCrosshairIsDashedWithItsPriceAndTimeLabels) {
    DrawingChartFixture f;
    f.hover({700, 300});
    f.chart().engine().onExit(f.chart().snapshot());
    const LinePicture before = linePicture(f);
    f.hover({300, 480});
    const LinePicture p = linePicture(f);
    const auto grey = [](QColor c) { return near(c, DrawingCommandPointerPainter::lineColor, 20); };
    expectDashes(runs(p, 480, 20, 200, grey));
    // The vertical line runs down the chart, dashed too.
    std::vector<int> on;
    int length = 0;
    for (int y = 60; y < 120; ++y) {
        if (grey(p.at(300, y))) ++length;
        else if (length) on.push_back(std::exchange(length, 0));
    }
    ASSERT_GE(on.size(), 3u);
    for (size_t i = 1; i < on.size(); ++i) EXPECT_NEAR(on[i], 6, 1);

    const AppThemePtr theme = ApplicationTheme::themeOf(f.chart().view);
    const QColor accent = theme->registry().accent().qbackground();
    const auto labelAt = [&](int x, int y) {
        const QColor under = before.at(x, y);
        const QColor expected((accent.red() * 4 + under.red()) / 5, (accent.green() * 4 + under.green()) / 5,
                              (accent.blue() * 4 + under.blue()) / 5);
        return near(p.at(x, y), expected, 14);
    };
    const SubWindowSnapshot& s = f.chart().snapshot();
    const int right = static_cast<int>(s.width);
    // The 70 x 20 price label at the right edge, centred on the line.
    EXPECT_TRUE(labelAt(right + 3, 472));
    EXPECT_TRUE(labelAt(right + 66, 487));
    EXPECT_FALSE(labelAt(right + 3, 466));
    EXPECT_FALSE(labelAt(right + 3, 493));
    // The 140 x 20 time label in the time row, centred on the vertical line.
    const int bottom = static_cast<int>(f.chart().chart().height);
    EXPECT_TRUE(labelAt(233, bottom + 3));
    EXPECT_TRUE(labelAt(367, bottom + 17));
    EXPECT_FALSE(labelAt(226, bottom + 10));
    EXPECT_FALSE(labelAt(374, bottom + 10));
}

TEST(LinePaintersTest, TheLegendShowsTheHoveredCandleAtTheTopLeft) {
    DrawingChartFixture f;
    f.hover({700, 300});
    f.chart().engine().onExit(f.chart().snapshot());
    EXPECT_FALSE(f.chart().engine().legendText());
    const LinePicture before = linePicture(f);
    f.hover({300, 200});
    const LinePicture p = linePicture(f);
    TradingWidgetController& c = *f.chart().data.controller;
    const auto legend = f.chart().engine().legendText();
    ASSERT_TRUE(legend);
    // The candle it names (which one is the legend's own test, LegendCrosshairTest).
    const CandleStick* named = nullptr;
    for (size_t i = 0; i < c.candles->length(); ++i)
        if (legend->startsWith(DrawingEngine::dateFormatter((*c.candles)[i].date()) + QStringLiteral("  O:")))
            named = &(*c.candles)[i];
    ASSERT_TRUE(named) << legend->toStdString();
    const CandleStick& candle = *named;
    EXPECT_TRUE(legend->contains(QStringLiteral("  C:")));
    // Its text fills the line from x = 10 around y = 11, in the candle's colour.
    const ChartPalette palette = ChartPalette::from(*ApplicationTheme::themeOf(f.chart().view));
    const QColor colour = candle.open > candle.close ? palette.down : palette.up;
    int changed = 0, coloured = 0;
    for (int x = 0; x < 400; ++x) {
        for (int y = 0; y < 24; ++y) {
            if (std::abs(x - 300) <= 2 || p.at(x, y) == before.at(x, y)) continue;  // the cross-hair
            ++changed;
            EXPECT_GE(x, 9);
            EXPECT_TRUE(y >= 3 && y <= 19) << y;
            if (near(p.at(x, y), colour, 40)) ++coloured;
        }
    }
    EXPECT_GT(coloured, 30);
    EXPECT_GT(changed, coloured / 2);
    // Past the newest candle the newest one is shown; left of the oldest, the oldest.
    f.hover({820, 200});
    EXPECT_TRUE(f.chart().engine().legendText()->startsWith(DrawingEngine::dateFormatter((*c.candles)[0].date())));
    EXPECT_EQ(DrawingEngine::dateFormatter(QDateTime(QDate(2024, 3, 5), QTime(9, 7))), QStringLiteral("2024-03-05 09:07"));
}

namespace {

// Every line tool with a label, made by clicks, then the cross-hair over the chart.
void drawEveryLineTool(DrawingChartFixture& f, bool dark) {
    // The labels' default white, or a dark grey on the light theme, so that they can be read.
    const auto label = [dark](DrawingCommand& d, const QString& text) {
        auto value = d.findValue<TextValue>(QStringLiteral("Text"));
        value->text = text;
        if (!dark) value->color = Color::fromQColor(QColor(33, 33, 33));
    };
    auto line = f.activateNew<DrawingCommandLine>();
    f.click({120, 380});
    f.click({420, 120});
    label(*line, QStringLiteral("Tendance haussière"));
    auto horizontal = f.activateNew<DrawingCommandLineHorizontal>();
    f.click({500, 90});
    label(*horizontal, QStringLiteral("Résistance hebdomadaire"));
    auto vertical = f.activateNew<DrawingCommandLineVertical>();
    f.click({660, 300});
    label(*vertical, QStringLiteral("Clôture du trimestre"));
    auto path = f.activateNew<DrawingCommandPath>();
    f.click({480, 420});
    f.click({560, 360});
    f.click({620, 430});
    f.doubleClick({760, 380});
    label(*path, QStringLiteral("Chemin"));
    path->findValue<LineValue>(QStringLiteral("Line"))->endArrowType = ArrowType::full;
    auto channel = f.activateNew<DrawingCommandParallels>();
    f.click({150, 250});
    f.click({400, 330});
    f.click({300, 400});
    label(*channel, QStringLiteral("Canal descendant"));
    auto arrow = f.activateNew<DrawingCommandArrow>();
    f.click({700, 120});
    f.click({780, 200});
    f.click({270, 250});  // selects the line
    f.hover({560, 240});
}

}  // namespace

TEST(LinePaintersTest, ScreenshotsOfEveryLineTool) {
    struct Look {
        bool dark;
        const AppLocalizations* texts;
        const char* name;
    };
    for (const Look& look : {Look{true, &AppLocalizations::english(), "dark_en"},
                             Look{false, &AppLocalizations::french(), "light_fr"},
                             Look{true, &AppLocalizations::french(), "dark_fr"}}) {
        DrawingChartFixture f(1, look.dark, *look.texts);
        drawEveryLineTool(f, look.dark);
        EXPECT_EQ(f.chart().drawings().size(), 6u) << look.name;
        saveLinePicture(f.grab(), QStringLiteral("drawing_line_tools_%1.png").arg(QLatin1String(look.name)));
    }
}

}  // namespace zt::test
