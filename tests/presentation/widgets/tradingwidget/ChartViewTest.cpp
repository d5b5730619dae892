/*
 * Exercises the chart view through its pixels, gestures and keys. Each test builds its own
 * ChartViewFixture, which shows a TradingWidget over the wavy series on a fake clock, then grabs
 * an image of the view. Positions come from the main sub-window's snapshot (computeX, computeY)
 * and are mapped into view coordinates with inView before a pixel is read. lineRows, inALabel and
 * nearARow let the colour checks skip pixels that the horizontal lines or the order and position
 * labels may cover. Timed behaviour, such as the wait for a second tap or the pause after a pan,
 * is driven by advancing the fake clock rather than by sleeping.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>

#include "presentation/widgets/tradingwidget/widgets/TimeRowWidget.h"
#include "ChartViewFixture.h"

namespace zt {
namespace {

using test::ChartViewFixture;
using test::near;

// A failed save is only an expectation, so the test goes on and reports the file name.
void save(const QImage& image, const QString& name) {
    EXPECT_TRUE(image.save(test::screenshotFolder() + QLatin1Char('/') + name)) << name.toStdString();
}

// Reads one pixel of a grabbed image as a colour, for exact or near comparison with palette
// colours.
QColor at(const QImage& image, QPoint p) { return QColor(image.pixel(p)); }

// Pixel rows of the lines drawn across the chart (orders, position, last price), as y in
// sub-window pixels.
std::vector<double> lineRows(ChartViewFixture& f) {
    // The snapshot maps prices to sub-window rows; a higher price gives a smaller y.
    const SubWindowSnapshot& s = f.snapshot();
    // In order: the buy order at 86, the sell order at 117, the position at 103, and the last
    // price, which is the close of first() because the series runs newest first.
    std::vector<double> rows = {s.computeY(86), s.computeY(117), s.computeY(103), s.computeY(f.data.series->first().close)};
    return rows;
}

// Whether the point lies on an order or position label.
bool inALabel(ChartViewFixture& f, QPointF p) {
    // Both box lists come from the orders engine as it stood at the last paint, so callers grab
    // before asking.
    const OrdersEngine& engine = *f.view->state().ordersEngine;
    // Each label rectangle is grown by 2 px on every side, so pixels at its rim also count as
    // inside.
    for (const auto* boxes : {&engine.orderBoxes(), &engine.positionBoxes()})
        for (const auto& box : *boxes)
            if (box->rect.adjusted(-2, -2, 2, 2).contains(p)) return true;
    return false;
}

// True when y lies within margin of any row; an empty list gives false.
bool nearARow(double y, const std::vector<double>& rows, double margin) {
    for (double r : rows)
        if (std::abs(y - r) <= margin) return true;
    return false;
}

// Runs once for each value listed by enumInfoOf, each in a fresh dark fixture, and names the file
// after enumName of the type.
TEST(ChartView, ElevenChartTypesScreenshots) {
    for (ChartingType type : enumInfoOf<ChartingType>().values()) {
        ChartViewFixture f(true, AppLocalizations::english(), type);
        // The view must be showing the chart itself, or the screenshot would picture some other
        // content.
        ASSERT_EQ(f.view->content(), TradingWidget::Content::chart);
        save(f.grab(), QStringLiteral("chart_type_%1_dark.png").arg(QString::fromStdString(enumName(type))));
    }
    // The light theme is pictured only for candlesticks, once per language.
    for (const AppLocalizations* texts : {&AppLocalizations::english(), &AppLocalizations::french()}) {
        ChartViewFixture f(false, *texts, ChartingType::japanese_candlestick);
        save(f.grab(), QStringLiteral("chart_type_japanese_candlestick_light_%1.png").arg(texts->languageCode()));
    }
}

TEST(ChartView, TimeRowDatesFollowTheAppLanguage) {
    // One time-row image per language; i walks them in the order of the loop.
    QImage rows[3];
    int i = 0;
    for (const AppLocalizations* texts :
         {&AppLocalizations::english(), &AppLocalizations::french(), &AppLocalizations::spanish()}) {
        ChartViewFixture f(false, *texts);
        // The fixture's bars are daily, so the labels under test are day and month dates.
        ASSERT_EQ(f.data.controller->timeframe(), InstrumentTimeframe::d1);
        rows[i] = f.view->desktopChart()->timeRow()->grab().toImage();
        save(rows[i++], QStringLiteral("chart_time_row_%1.png").arg(texts->languageCode()));
    }
    // Day and month in each language's words and order.
    EXPECT_NE(rows[0], rows[1]);
    // Only neighbouring languages are compared: English with French, then French with Spanish.
    EXPECT_NE(rows[1], rows[2]);
}

// The row keeps its picture and paints it ahead of its repaint when the view moves: what it shows
// after a scroll, and after the language or the theme changes under it, is what a chart made
// that way from the start shows.
TEST(ChartView, TimeRowPaintedAheadShowsWhatAFreshRowShows) {
    // Grabbing the whole view first processes pending events and paints, so the row's own grab
    // shows its settled state.
    auto rowOf = [](ChartViewFixture& f) {
        f.grab();
        return f.view->desktopChart()->timeRow()->grab().toImage();
    };
    ChartViewFixture shown(true);
    TimeRowWidget* row = shown.view->desktopChart()->timeRow();
    const QImage before = rowOf(shown);
    // Four bars further than where the fixture left the scroll.
    const int scroll = shown.data.controller->scrollIndex + 4;
    shown.data.controller->scrollIndex = scroll;
    // paintAhead is followed at once by a grab, with no event turn in between, so the image is the
    // ahead-painted one.
    row->paintAhead();
    const QImage scrolled = row->grab().toImage();
    EXPECT_NE(scrolled, before) << "the labels follow the scroll";
    // The reference is a new fixture set to the same scroll from the start.
    ChartViewFixture fresh(true);
    fresh.data.controller->scrollIndex = scroll;
    EXPECT_EQ(scrolled, rowOf(fresh));

    // The same view in French, then in the light theme: painted again, not taken from the kept picture.
    shown.window.scope->apply(shown.window.scope->theme(), &AppLocalizations::french());
    // A chart made in French from the start, at the same scroll, is what the relocalised view must
    // match.
    ChartViewFixture french(true, AppLocalizations::french());
    french.data.controller->scrollIndex = scroll;
    EXPECT_EQ(rowOf(shown), rowOf(french));
    ChartViewFixture light(false, AppLocalizations::french());
    light.data.controller->scrollIndex = scroll;
    // The light fixture's theme is put on the shown view, keeping French, so both differ from
    // their references only in how they got there.
    shown.window.scope->apply(light.window.scope->theme(), &AppLocalizations::french());
    EXPECT_EQ(rowOf(shown), rowOf(light));
}

// A label whose tick stands near an end of the row is shifted inside it, whole ("17 août" at
// the left edge), whatever the scroll and the language.
TEST(ChartView, TimeRowLabelsStayWholeInsideTheRow) {
    for (const AppLocalizations* texts : {&AppLocalizations::english(), &AppLocalizations::french()}) {
        ChartViewFixture f(true, *texts);
        TradingWidgetController& c = *f.data.controller;
        TimeRowWidget* row = f.view->desktopChart()->timeRow();
        // The loop takes every consecutive scroll from the fixture's own up to `every` steps
        // further, so the first label meets the left edge at some step.
        const int every = TimeRowLabels::every(c.candleWidth);
        const int start = c.scrollIndex;
        std::optional<int> edgeScroll;
        for (int scroll = start; scroll < start + every; ++scroll) {
            c.scrollIndex = scroll;
            f.grab();
            const std::vector<QRectF> boxes = row->labelBoxes();
            // At least three labels are needed for the order and overlap checks to mean anything.
            ASSERT_GE(boxes.size(), 3u) << scroll;
            for (size_t i = 0; i < boxes.size(); ++i) {
                EXPECT_GE(boxes[i].left(), 0) << scroll;
                EXPECT_LE(boxes[i].right(), row->width()) << scroll;
                if (i > 0) {
                    // Each box starts at or after the right end of the one before: labels run left
                    // to right and never overlap.
                    EXPECT_GE(boxes[i].left(), boxes[i - 1].right()) << scroll;
                }
            }
            // The tick of the first label at the row's left edge: its label starts there, whole.
            const auto times = TimeRowLabels::times(c.candleWidth, c.scrollIndex, c.leftTime(), c.timeframe(), row->width());
            // The case holds when the first tick is closer to the left edge than half its label's
            // width; with the tick at 20 px and a box 60 px wide, 20 < 30, and a centred label
            // would start at −10.
            if (!times.empty() && (times.front() - c.leftTime()) / c.pixelToTimeRatio() < boxes.front().width() / 2) {
                edgeScroll = scroll;
                // The shifted label must start exactly at the row's left edge.
                EXPECT_EQ(boxes.front().left(), 0) << scroll;
                const QImage image = row->grab().toImage();
                const QColor background = f.palette().level1Background;
                // Counting pixels that differ from the row background, from the box's top down to
                // the row's bottom, shows the text was really drawn there.
                int ink = 0;
                for (int x = 0; x < int(boxes.front().right()); ++x)
                    for (int y = int(boxes.front().top()); y < row->height(); ++y) ink += image.pixelColor(x, y) != background;
                // More than 20 such pixels means glyphs were painted, not a clipped or empty box.
                EXPECT_GT(ink, 20) << scroll;
            }
        }
        // The sweep must have met the edge case at least once, or the checks above never ran.
        ASSERT_TRUE(edgeScroll);
        c.scrollIndex = *edgeScroll;
        save(f.grab(), QStringLiteral("chart_time_row_first_label_%1.png").arg(texts->languageCode()));
    }
}

TEST(ChartView, CandlesInThemeColoursAndTheFillerColumnEmpty) {
    ChartViewFixture f;
    const QImage image = f.grab();
    const SubWindowSnapshot& s = f.snapshot();
    const ChartPalette palette = f.palette();
    const auto rows = lineRows(f);
    const auto& series = *f.data.series;
    bool sawUp = false, sawDown = false;
    // The 80 newest bars, from k = 0, the newest, backwards.
    for (size_t k = 0; k < 80; ++k) {
        const CandleStick& c = series[k];
        if (c.isFiller) continue;
        const double top = s.computeY(std::max(c.open, c.close)), bottom = s.computeY(std::min(c.open, c.close));
        const double middle = (top + bottom) / 2;
        const QPointF point(s.computeX(c.time), middle);
        // Skipped: bodies under 6 px, whose middle may be an edge, middles within 3 px of a drawn
        // line, and points on a label, since another drawing may cover those pixels.
        if (bottom - top < 6 || nearARow(middle, rows, 3) || inALabel(f, point)) continue;
        const QColor pixel = at(image, f.inView(point));
        const bool down = c.open > c.close;
        // Exact equality: a body's middle must be the plain down or up colour of the palette.
        EXPECT_EQ(pixel, down ? palette.down : palette.up) << k;
        (down ? sawDown : sawUp) = true;
    }
    // The wavy series has both rising and falling bars, so both colours must have been checked.
    EXPECT_TRUE(sawUp && sawDown);

    // wavyBars removed the bar at this position, and the series holds a filler there in its place.
    ASSERT_TRUE(series[test::fillerPosition].isFiller);
    const double x = s.computeX(series[test::fillerPosition].time);
    // The vertical span a candle at the filler's place could cover: from the higher of its
    // neighbours' highs down to the lower of their lows.
    const double from = s.computeY(std::max(series[test::fillerPosition - 1].high, series[test::fillerPosition + 1].high));
    const double to = s.computeY(std::min(series[test::fillerPosition - 1].low, series[test::fillerPosition + 1].low));
    for (double y = from; y <= to; ++y) {
        // Rows within 2 px of a drawn line are skipped, as the line crosses the column there.
        if (nearARow(y, rows, 2)) continue;
        const QColor pixel = at(image, f.inView(QPointF(x, y)));
        EXPECT_NE(pixel, palette.up) << y;
        EXPECT_NE(pixel, palette.down) << y;
    }
}

TEST(ChartView, CandlesTakeTheNewColoursWhenTheThemeTurnsLight) {
    ChartViewFixture f(true);
    const QColor darkUp = f.palette().up;
    // The light purple theme is built globally, then set on the window, so the view must read its
    // palette again.
    ThemeBuilder::setDarkTheme(false);
    ThemeBuilder::build(themeSchemeColor(ThemeScheme::purple));
    f.window.scope->setTheme(ThemeBuilder::root());
    const QImage image = f.grab();
    const ChartPalette light = f.palette();
    // The light up colour must differ from the dark one, or this test could not tell a repaint
    // from stale colours.
    ASSERT_NE(light.up, darkUp);
    const SubWindowSnapshot& s = f.snapshot();
    const auto rows = lineRows(f);
    int checked = 0;
    for (size_t k = 0; k < 80; ++k) {
        const CandleStick& c = (*f.data.series)[k];
        if (c.isFiller) continue;
        const double top = s.computeY(std::max(c.open, c.close)), bottom = s.computeY(std::min(c.open, c.close));
        const QPointF point(s.computeX(c.time), (top + bottom) / 2);
        if (bottom - top < 6 || nearARow(point.y(), rows, 3) || inALabel(f, point)) continue;
        // Compared within 20 per channel rather than exactly.
        EXPECT_TRUE(near(at(image, f.inView(point)), c.open > c.close ? light.down : light.up, 20)) << k;
        ++checked;
    }
    // More than ten bars must have passed the skips for the check to count.
    EXPECT_GT(checked, 10);
}

TEST(ChartView, LastPriceLineIsDashedWithItsLabelOverThePriceColumn) {
    ChartViewFixture f;
    const QImage image = f.grab();
    const SubWindowSnapshot& s = f.snapshot();
    const CandleStick& newest = f.data.series->first();
    const QColor colour = newest.open > newest.close ? f.palette().down : f.palette().up;
    const double y = s.computeY(newest.close);
    // The row the 1-px line landed on: the one with the most pixels of its colour.
    int row = -1, best = 0;
    for (int r = int(y) - 1; r <= int(y) + 1; ++r) {
        int count = 0;
        // Only the empty stretch right of the newest bar, from 50 to 12 px before the sub-window's
        // right edge.
        for (int x = int(s.width) - 50; x < int(s.width) - 12; ++x)
            count += at(image, f.inView(QPointF(x, r))) == colour ? 1 : 0;
        if (count > best) best = count, row = r;
    }
    // No pixel of the line's colour in any of the three rows leaves row at −1.
    ASSERT_GE(row, 0);
    // 2 px on, 2 px off, in the ten empty slots right of the newest bar.
    auto on = [&](int x) { return at(image, f.inView(QPointF(x, row))) == colour; };
    // The scan stops at 16 px before the edge so x + 4 stays inside the stretch scanned above.
    for (int x = int(s.width) - 50; x < int(s.width) - 16; ++x) {
        // With 2 px on and 2 px off the pattern repeats every 4 px: x matches x + 4 and differs
        // from x + 2.
        EXPECT_EQ(on(x), on(x + 4)) << x;
        EXPECT_NE(on(x), on(x + 2)) << x;
    }
    // The label box lies over the price column.
    EXPECT_EQ(at(image, f.inView(QPointF(s.width + 66, y - 6))), colour);
    EXPECT_EQ(at(image, f.inView(QPointF(s.width + 3, y + 6))), colour);
}

TEST(ChartView, AxesLabelEachPriceRowAndTickEachTimeLabel) {
    ChartViewFixture f;
    const QImage image = f.grab();
    const SubWindowSnapshot& s = f.snapshot();
    const ChartPalette palette = f.palette();
    const double lastY = s.computeY(f.data.series->first().close);
    // The layout is given the sub-window height, its top price (low plus price per pixel times
    // height) and its low price.
    const PriceColumnLayout layout = PriceColumnLayout::of(s.height, s.low + s.pricePerPixel * s.height, s.low);
    int labelled = 0;
    for (int i = 0; i < PriceColumn::rowCount; ++i) {
        const double y = s.computeY(layout.topPrice - layout.step * i);
        // Rows within 8 px of the top or bottom, or within 18 px of the last price, are skipped;
        // the last-price label may hide them.
        if (y < 8 || y > s.height - 8 || std::abs(y - lastY) < 18) continue;
        int ink = 0;
        // Ink is counted over an 11-px band, 60 px wide, in the price column on the row's height.
        for (int dy = -5; dy <= 5; ++dy)
            for (int x = int(s.width) + 5; x < int(s.width) + 65; ++x)
                ink += at(image, f.inView(QPointF(x, y + dy))) != palette.level1Background ? 1 : 0;
        EXPECT_GT(ink, 10) << "no label for row " << i;
        ++labelled;
    }
    // At least three rows must have been checked.
    EXPECT_GE(labelled, 3);

    TimeRowWidget* row = f.view->desktopChart()->timeRow();
    const auto& c = *f.data.controller;
    const auto times = TimeRowLabels::times(c.candleWidth, c.scrollIndex, c.leftTime(), c.timeframe(), row->width());
    ASSERT_GE(times.size(), 5u);
    for (qint64 t : times) {
        // A tick's x is the time elapsed since leftTime divided by the time per pixel; 40 time
        // units after leftTime at 8 per pixel gives x = 5.
        const double x = (t - c.leftTime()) / c.pixelToTimeRatio();
        // Five pixels below the row's top, where the tick is drawn, mapped into the view.
        const QPoint tick = row->mapTo(f.view, QPointF(x, 5).toPoint());
        EXPECT_TRUE(near(at(image, tick), palette.accent, 40)) << x;
    }
}

TEST(ChartView, OrderAndPositionLabelsShowTheirZones) {
    ChartViewFixture f;
    const QImage image = f.grab();
    const auto& engine = *f.view->state().ordersEngine;
    ASSERT_EQ(engine.orderBoxes().size(), 2u);
    ASSERT_EQ(engine.positionBoxes().size(), 1u);
    const ChartPalette palette = f.palette();
    // A zone's colour is read 2 px inside the right edge of zone2, at its vertical middle.
    auto zoneColour = [&](const DrawingBox& box) {
        return at(image, f.inView(QPointF(box.zone2.right() - 2, box.zone2.center().y())));
    };
    const DrawingBox& buy = *engine.orderBoxes()[0];
    // The first order box must be the buy order, or the colours below would be checked on the
    // wrong labels.
    ASSERT_EQ(buy.order->side(), OrderSide::buy);
    EXPECT_TRUE(near(zoneColour(buy), palette.up)) << zoneColour(buy).name().toStdString();
    // The second box is the sell order, in the down colour.
    EXPECT_TRUE(near(zoneColour(*engine.orderBoxes()[1]), palette.down));
    // A position with zero P&L shows its zone in the down colour.
    EXPECT_TRUE(near(zoneColour(*engine.positionBoxes()[0]), palette.down));
}

// A position whose price has not come yet shows no figure, in a zone neither up nor down, until
// a price comes.
TEST(ChartView, APositionWithoutAPriceShowsNoProfitUntilOneComes) {
    ChartViewFixture f;
    PositionPtr position = f.trading.positionList[0];
    // Without a current price the position has no P&L to show.
    position->currentPrice.reset();
    // Posting an update makes the view rebuild its labels from the trading source.
    f.trading.updates.post(1);
    const ChartPalette palette = f.palette();
    auto shown = [&] {
        const QImage image = f.grab();
        const auto& boxes = f.view->state().ordersEngine->positionBoxes();
        EXPECT_EQ(boxes.size(), 1u);
        const DrawingBox& box = *boxes[0];
        // Each call grabs again, so the text and colour come from the latest paint.
        return std::pair{box.rightText, at(image, f.inView(QPointF(box.zone2.right() - 2, box.zone2.center().y())))};
    };
    auto [text, zone] = shown();
    // An em dash stands where the amount would be.
    EXPECT_EQ(text, QStringLiteral("P&L: \u2014"));
    EXPECT_TRUE(near(zone, palette.neutral)) << zone.name().toStdString();
    save(f.grab(), QStringLiteral("chart_position_without_price_dark_en.png"));

    position->setLivePrice(BigFloat::parse("105"));  // 2 × (105 − 103)
    f.trading.updates.post(1);
    std::tie(text, zone) = shown();
    // Only the start is checked: 2 × (105 − 103) gives 4, and the formatting after it is free.
    EXPECT_TRUE(text.startsWith(QStringLiteral("P&L: 4"))) << text.toStdString();
    EXPECT_TRUE(near(zone, palette.up)) << zone.name().toStdString();

    // The label as it reads in the other look and in French.
    for (const auto& [dark, texts, name] : {std::tuple{false, &AppLocalizations::english(), "light_en"},
                                            std::tuple{true, &AppLocalizations::french(), "dark_fr"},
                                            std::tuple{false, &AppLocalizations::french(), "light_fr"}}) {
        // Each look and language gets its own fixture with the price removed the same way.
        ChartViewFixture other(dark, *texts);
        other.trading.positionList[0]->currentPrice.reset();
        other.trading.updates.post(1);
        other.grab();
        const DrawingBox& box = *other.view->state().ordersEngine->positionBoxes()[0];
        // The label is the language's P&L prefix followed by the em dash.
        EXPECT_EQ(box.rightText, texts->positionPnL() + QStringLiteral("\u2014"));
        // The label must end within the sub-window, left of the price column.
        EXPECT_LE(box.rect.right(), other.snapshot().width);
        save(other.grab(), QStringLiteral("chart_position_without_price_%1.png").arg(QLatin1String(name)));
    }
}

// The position label's "P&L: " speaks the language of the view, and its zone grows with it.
TEST(ChartView, ThePositionLabelFollowsTheLanguage) {
    for (const AppLocalizations* texts : {&AppLocalizations::english(), &AppLocalizations::french(),
                                          &AppLocalizations::spanish()}) {
        ChartViewFixture f(true, *texts);
        const QImage image = f.grab();
        const auto& engine = *f.view->state().ordersEngine;
        ASSERT_EQ(engine.positionBoxes().size(), 1u);
        const DrawingBox& box = *engine.positionBoxes()[0];
        EXPECT_TRUE(box.rightText.startsWith(texts->positionPnL())) << box.rightText.toStdString();
        // zone2 is at least as wide as the text, measured in the label's own style.
        EXPECT_GE(box.zone2.width(), PainterHelper::getTextSize(box.rightText, box.rightStyle).width());
        // The whole label stays left of the price column, whatever the language's length.
        EXPECT_LE(box.rect.right(), f.snapshot().width) << texts->positionPnL().toStdString();
    }
    // Pinning the English prefix keeps the startsWith check above from passing on an empty prefix.
    EXPECT_EQ(AppLocalizations::english().positionPnL(), QStringLiteral("P&L: "));
}

TEST(ChartView, ReplayTintStandsRightOfTheHoveredTime) {
    ChartViewFixture f;
    ReplayEngine& replay = *f.view->state().replayEngine;
    // Replay in date-picking mode makes hovering choose a time.
    replay.setEnabled(true);
    replay.setMode(ReplayMode::selectDate);
    const QImage before = f.grab();
    const SubWindowSnapshot& s = f.snapshot();
    // The hover is sent to the main sub-window at (300, 40) in its own coordinates.
    f.hover(QPointF(300, 40));
    const QImage after = f.grab();
    save(after, QStringLiteral("chart_replay_picking_dark.png"));
    ASSERT_TRUE(replay.hoverTime().has_value());
    // x of the time the hover picked, in sub-window pixels.
    const double x = s.computeX(*replay.hoverTime());
    const double y = 3;  // the top rows hold no candle
    // Left of the picked time the image is unchanged.
    EXPECT_EQ(at(after, f.inView(QPointF(x - 20, y))), at(before, f.inView(QPointF(x - 20, y))));
    const QColor tinted = at(after, f.inView(QPointF(x + 20, y)));
    EXPECT_NE(tinted, at(before, f.inView(QPointF(x + 20, y))));
    // Right of it the tint differs from before yet stays close to the background.
    EXPECT_TRUE(near(tinted, f.palette().level1Background, 40));
    // The pixel just left of the picked time's x is in the accent colour.
    EXPECT_TRUE(near(at(after, f.inView(QPointF(x - 1, y))), f.palette().accent, 8));
}

// In replay the last-price line and its label show the close of the replay's current bar: the
// newest close, hidden with its bar, shows nowhere; stepping on moves the label to the next bar.
TEST(ChartView, InReplayTheLastPriceLabelShowsTheReplaysCurrentBarNotTheHiddenNewest) {
    ChartViewFixture f;
    // Turning replay on lets the controller seek to an older bar and hide the newer ones.
    f.data.controller->replayEnabled(true);
    const CandleStickList& bars = *f.data.series;
    const CandleStick& newest = bars.first();
    // Index 5, then 4: the series runs newest first, so 4 is the next bar after 5.
    for (const size_t shown : {size_t(5), size_t(4)}) {
        const CandleStick& bar = bars[shown];
        f.data.controller->replaySeekTo(bar.time);
        // The price column animates its moves in real time, so the animations are brought to their
        // end before the grab.
        f.finishAnimations();
        const QImage image = f.grab();
        const SubWindowSnapshot& s = f.snapshot();
        const double y = s.computeY(bar.close), hidden = s.computeY(newest.close);
        // Closes under 30 px apart would make the shown and hidden labels overlap, and the checks
        // could not tell them apart.
        ASSERT_GT(std::abs(y - hidden), 30) << "the fixture's closes lie apart";
        const QColor colour = bar.open > bar.close ? f.palette().down : f.palette().up;
        const QColor newestColour = newest.open > newest.close ? f.palette().down : f.palette().up;
        EXPECT_EQ(at(image, f.inView(QPointF(s.width + 66, y - 6))), colour) << shown;
        EXPECT_EQ(at(image, f.inView(QPointF(s.width + 3, y + 6))), colour) << shown;
        // The hidden newest close's label must not be painted where it would stand.
        EXPECT_NE(at(image, f.inView(QPointF(s.width + 66, hidden - 6))), newestColour) << shown;
        if (shown == 5) save(image, QStringLiteral("chart_replay_last_price_dark.png"));
    }
}

// ---- gestures and keys

TEST(ChartView, DraggingAnOrderLabelProposesTheUnroundedPriceAtItsCentre) {
    ChartViewFixture f;
    f.grab();
    const auto& engine = *f.view->state().ordersEngine;
    const DrawingBox& buy = *engine.orderBoxes()[0];
    // The drag starts at the middle of the buy label's first zone.
    const QPointF start = buy.zone1.center();
    // The hover comes first; ATapWithoutAHoverIsIgnored shows a press with no hover before it is
    // dropped.
    f.hover(start);
    f.press(start);
    // Moves of 4, 15, 26 and 37 px, with a grab after each so the label repaints on the way.
    for (int dy = 4; dy <= 37; dy += 11) {
        f.dragTo(start + QPointF(0, dy));
        f.grab();
    }
    const double centre = engine.orderBoxes()[0]->rect.center().y();
    // The label's centre followed the pointer by the whole 37 px.
    EXPECT_DOUBLE_EQ(centre, start.y() + 37);
    const SubWindowSnapshot& s = f.snapshot();
    const int scrollBefore = f.data.controller->scrollIndex;
    f.release(start + QPointF(0, 37));
    // Waits until the command was executed and the trading source was asked to refresh.
    test::pumpUntil([&] { return !f.commands.executed.empty() && f.trading.refreshes > 0; });
    ASSERT_EQ(f.commands.keys(), std::vector<QString>{"replace_order"});
    const ChartCommand& command = f.commands.executed[0];
    EXPECT_EQ(command.order, f.trading.orderList[0]);
    ASSERT_TRUE(command.price.has_value());
    // The price is the inverse of computeY at the label's centre, unrounded: with low 80, height
    // 400, centre 100 and 0.1 per pixel it is 80 + 300 × 0.1 = 110.
    EXPECT_EQ(*command.price, BigFloat::num(s.low + (s.height - centre) * s.pricePerPixel));
    EXPECT_EQ(f.data.controller->scrollIndex, scrollBefore);  // the chart did not pan
    EXPECT_FALSE(engine.isReplacing());
    // The pan's end refreshes the cursor once its pause is over; the pause ends within the test.
    EXPECT_TRUE(f.clock->advanceToNextSleep());
    EXPECT_FALSE(f.clock->hasPendingSleep());
}

TEST(ChartView, TappingAPositionButtonClosesIt) {
    ChartViewFixture f;
    f.grab();
    const DrawingBox& position = *f.view->state().ordersEngine->positionBoxes()[0];
    const QPointF button = position.button.center();
    f.hover(button);
    f.press(button);
    f.release(button);
    EXPECT_TRUE(f.commands.executed.empty());  // a second press may still come
    // After 300 ms on the fake clock the wait for a second tap is over and the single tap acts.
    f.clock->advance(std::chrono::milliseconds(300));
    test::pumpUntil([&] { return !f.commands.executed.empty(); });
    ASSERT_EQ(f.commands.keys(), std::vector<QString>{"close_position"});
    EXPECT_EQ(f.commands.executed[0].position, f.trading.positionList[0]);
}

// With a fixed price scale a drag moves the bars with the pointer by its whole distance: the
// pixels moved before the press became a pan count too.
TEST(ChartView, AFixedScaleDragFollowsThePointerExactly) {
    ChartViewFixture f;
    SubWindowContext& pane = *f.main().subWindowContext();
    // Fixes the pane's price scale to the range 100 to 200.
    pane.setPriceScales(100, 200);
    f.grab();
    const double h = f.main().height();
    f.hover({400, 200});
    f.press({400, 200});
    // The pointer moves 1, 2, 5 and 10 px down from the press, 10 px in all.
    for (double y : {201.0, 202.0, 205.0, 210.0}) f.dragTo({400, y});
    f.release({400, 210});
    f.clock->advance(std::chrono::milliseconds(300));  // the pan's end settles
    // 10 px out of the sub-window height, times the 100 of the range; with h = 500 both bounds
    // rise by 2.
    const double shift = 10 / h * 100;
    EXPECT_NEAR(*pane.priceScaleLow(), 100 + shift, 1e-9);
    EXPECT_NEAR(*pane.priceScaleHigh(), 200 + shift, 1e-9);
}

TEST(ChartView, ATapWithoutAHoverIsIgnored) {
    ChartViewFixture f;
    f.grab();
    const QPointF button = f.view->state().ordersEngine->positionBoxes()[0]->button.center();
    // No hover precedes the press, so the view must drop the tap.
    f.press(button);
    f.release(button);
    // The same 300 ms that lets a real tap act in TappingAPositionButtonClosesIt.
    f.clock->advance(std::chrono::milliseconds(300));
    QApplication::processEvents();
    EXPECT_TRUE(f.commands.executed.empty());
}

// Sends a key event with no text straight to the target; repeat marks an auto-repeated press.
void key(QWidget* target, QEvent::Type type, int code, Qt::KeyboardModifiers modifiers = {}, bool repeat = false) {
    QKeyEvent event(type, code, modifiers, QString(), repeat);
    QApplication::sendEvent(target, &event);
}

TEST(ChartView, HoldingDeleteSendsOneDeleteCommand) {
    ChartViewFixture f;
    f.view->setFocus();
    // One real press, two auto-repeats and a release, as when the key is held.
    key(f.view, QEvent::KeyPress, Qt::Key_Delete);
    key(f.view, QEvent::KeyPress, Qt::Key_Delete, {}, true);
    key(f.view, QEvent::KeyPress, Qt::Key_Delete, {}, true);
    key(f.view, QEvent::KeyRelease, Qt::Key_Delete);
    // After the first command, one more event turn lets any second command show up.
    test::pumpUntil([&] { return !f.commands.executed.empty(); }, 500);
    QApplication::processEvents();
    ASSERT_EQ(f.commands.keys(), std::vector<QString>{"delete_drawing"});
    // The command carries the current selection, which is empty here.
    EXPECT_TRUE(f.commands.executed[0].drawings.empty());  // no selection: its receiver does nothing
}

TEST(ChartView, CopyAndPasteKeysNeedAModifierAndSkipTextInputs) {
    ChartViewFixture f;
    auto* edit = new QLineEdit(QStringLiteral("note"));
    // A line edit under the view in the same page, to take text input beside the chart.
    f.page->layout()->addWidget(edit);
    edit->show();
    // The window is activated and the view focused before any key is sent, waiting until focus has
    // really moved.
    f.window.scope->activateWindow();
    f.view->setFocus();
    test::pumpUntil([&] { return QApplication::focusWidget() == f.view; }, 1000);
    // Ctrl+C copies, Meta+V pastes, and a bare V must do nothing, so the count stops at two.
    key(f.view, QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    key(f.view, QEvent::KeyPress, Qt::Key_V, Qt::MetaModifier);
    key(f.view, QEvent::KeyPress, Qt::Key_V);
    test::pumpUntil([&] { return f.clipboard.copies + f.clipboard.pastes == 2; }, 500);
    QApplication::processEvents();
    EXPECT_EQ(f.clipboard.copies, 1);
    EXPECT_EQ(f.clipboard.pastes, 1);

    // With focus and a selection in the line edit, the same keys belong to it.
    edit->setFocus();
    edit->selectAll();
    ASSERT_TRUE(test::pumpUntil([&] { return QApplication::focusWidget() == edit; }, 1000));
    key(edit, QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    key(edit, QEvent::KeyPress, Qt::Key_Delete);
    QApplication::processEvents();
    QApplication::processEvents();
    // Ctrl+C in the line edit must not copy drawings.
    EXPECT_EQ(f.clipboard.copies, 1);
    // Delete in the line edit sends no delete command to the chart.
    EXPECT_TRUE(f.commands.executed.empty());
    EXPECT_TRUE(edit->text().isEmpty());  // the line edit got the Delete key itself
}

}  // namespace
}  // namespace zt
