// The tabbed view's tabs area with 500 tabs of varied titles, laid out at 100 widths: prints
// microseconds per tab per pass (budget: at most 2 µs per tab), beside Qt's QTabBar laid out at
// the same widths with the same titles, and the ratio of the two.
//   tabbed_bench [passes]
#include <QApplication>
#include <QElapsedTimer>
#include <QTabBar>
#include <cstdio>

#include "presentation/widgets/tabbed_view/TabbedView.h"

using namespace zt;

namespace {

// The tab count also divides the total time in usPerTab, so changing it keeps the per-tab figure
// comparable.
constexpr int tabCount = 500;

// Builds a title of one to four words, then the index with no space before it. For example, i = 5
// gives i % 4 = 1, so two words: words[35 % 10] = "ETH" and words[38 % 10] = "Propriétés", giving
// "ETH Propriétés5".
QString titleOf(int i) {
    static const char* words[] = {"Graphique", "BTCUSDT", "Carnet", "d'ordres", "Positions", "ETH", "Liste",
                                  "de surveillance", "Propriétés", "Historique"};
    QString title;
    for (int w = 0; w <= i % 4; ++w) title += QString::fromUtf8(words[(i * 7 + w * 3) % 10]) + QLatin1Char(' ');
    return title.trimmed() + QString::number(i);
}

std::vector<int> widthsOf() {
    std::vector<int> widths;
    // 397 shares no factor with 2800, so the 100 widths are all distinct and fall between 200 and
    // 2999. For example, k = 1 gives 597 and k = 8 gives 200 + 3176 % 2800 = 576.
    for (int k = 0; k < 100; ++k) widths.push_back(200 + (k * 397) % 2800);
    return widths;
}

// Turns nanoseconds into microseconds, then divides by tabs and passes. For example, 1e9 ns over
// 500 passes gives 1e6 / 500 / 500 = 4 µs.
double usPerTab(qint64 ns, int passes) { return ns / 1000.0 / tabCount / passes; }

}  // namespace

int main(int argc, char** argv) {
    // An offscreen platform is forced only when the caller has set none, so the benchmark runs
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi returns 0 for a non-numeric argument, and std::max lifts that to at least one round.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::vector<int> widths = widthsOf();

    std::vector<TabDataPtr> tabs;
    for (int i = 0; i < tabCount; ++i) {
        TabDataOptions o;
        o.text = titleOf(i);
        // Closable tabs, and a button on every third tab, vary each tab's width beyond its title
        // alone.
        o.closable = i % 2 == 0;
        if (i % 3 == 0) o.buttons.push_back(TabButton{Icons::add, std::nullopt, [] {}, nullptr});
        tabs.push_back(TabData::make(std::move(o)));
    }
    TabbedViewController controller(tabs);
    controller.setSelectedIndex(tabCount / 2);
    TabbedView view(&controller, TabbedViewOptions{});
    view.resize(widths.front(), 300);
    view.show();

    QTabBar bar;
    bar.setUsesScrollButtons(true);
    bar.setTabsClosable(true);
    for (int i = 0; i < tabCount; ++i) bar.addTab(titleOf(i));
    bar.setCurrentIndex(tabCount / 2);
    bar.resize(widths.front(), 30);
    bar.show();
    // Both widgets get their first show and layout here, outside the timed loops.
    QApplication::processEvents();

    QElapsedTimer timer;
    qint64 oursNs = 0, peerNs = 0;
    for (int r = 0; r < rounds; ++r) {
        timer.start();
        for (int w : widths) view.resize(w, 300);
        oursNs += timer.nsecsElapsed();
        timer.start();
        for (int w : widths) {
            // Reading the last tab's rect after each resize keeps the bar's layout inside the
            // measured pass, not left for later.
            bar.resize(w, 30);
            (void)bar.tabRect(tabCount - 1);
        }
        peerNs += timer.nsecsElapsed();
    }
    // With the default 5 rounds and 100 widths, this gives 500 passes.
    const int passes = rounds * int(widths.size());
    const double ours = usPerTab(oursNs, passes), peer = usPerTab(peerNs, passes);
    std::printf("tabbed view: %d tabs, %d passes: %.3f us per tab per pass (budget 2)\n", tabCount, passes, ours);
    std::printf("QTabBar:     %d tabs, %d passes: %.3f us per tab per pass\n", tabCount, passes, peer);
    std::printf("ratio ours / QTabBar: %.2f\n", ours / peer);
    // The exit status fails only when our time exceeds the 2 µs budget; the QTabBar time and the
    // ratio are printed and never decide it.
    return ours <= 2.0 ? 0 : 1;
}
