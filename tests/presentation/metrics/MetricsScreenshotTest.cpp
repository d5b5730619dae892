/*
 * Renders the compact dashboard and the technical indicator selector in four looks, dark or light
 * and English or French, and saves a PNG grab of each. Each look has its own provider filled with
 * that language's samples, and every pending request is released before the dashboard is grabbed.
 * The selector pass also checks that no option is narrower than its size hint.
 */
#include "presentation/metrics/FakeMetricsProvider.h"
#include "presentation/metrics/MetricsCompactDashboard.h"
#include "presentation/metrics/TechnicalIndicatorController.h"
#include "presentation/metrics/TechnicalIndicatorSelector.h"

#include "presentation/PresentationFakes.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace zt::test {
namespace {

// texts is a reference bound to what english() or french() returns.
struct MetricsLook {
    const char* name;
    bool dark;
    const AppLocalizations& texts;
};

const MetricsLook metricsLooks[] = {{"dark_en", true, AppLocalizations::english()},
                                    {"light_en", false, AppLocalizations::english()},
                                    {"dark_fr", true, AppLocalizations::french()},
                                    {"light_fr", false, AppLocalizations::french()}};

// Five event passes let layout and painting settle before the grab; a failed save is reported.
void saveMetricsShot(QWidget* root, const QString& name) {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_TRUE(root->grab().save(screenshotFolder() + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// Releases every pending call in each of a fixed 30 rounds, with no predicate and no early exit.
void answerScreenshotCalls(FakeMetricsProvider& provider) {
    for (int round = 0; round < 30; ++round) {
        QApplication::processEvents();
        for (const auto& call : provider.pending()) FakeMetricsProvider::release(call);
    }
    QApplication::processEvents();
}

TEST(MetricsScreenshots, CompactDashboardAndSelector) {
    for (const MetricsLook& look : metricsLooks) {
        FakeMetricsProvider provider;
        MetricsSamples::fill(provider, look.texts);
        {
            // Closes at the end of this block, so the selector's window is made only after the
            // dashboard's is gone.
            ScopedWindow window(look.dark, look.texts);
            auto* content = new QWidget();
            auto* layout = new QVBoxLayout(content);
            layout->setContentsMargins(0, 0, 0, 0);
            Ticker ticker = Ticker::invalidTicker();
            ticker.brokerId = "Binance";
            ticker.symbol = "BTC/USDT";
            ticker.quoteAsset = "USDT";
            // Only metrics and the year are set; the callbacks stay empty since nothing is
            // clicked.
            MetricsCompactDashboard::Dependencies deps;
            deps.metrics = &provider;
            deps.currentYear = 2024;
            auto* dashboard = new MetricsCompactDashboard(ticker, InstrumentTimeframe::d1, deps);
            layout->addWidget(dashboard);
            auto* panel = new PanelTheme(PanelThemeLevel::level1, content);
            panel->setAutoFillBackground(true);
            window.scope->setContent(panel);
            // Tall enough that the grab can show the whole dashboard column.
            window.scope->resize(380, 1500);
            window.show();
            answerScreenshotCalls(provider);
            saveMetricsShot(window.scope, QStringLiteral("metrics_compact_%1").arg(look.name));
        }
        ScopedWindow window(look.dark, look.texts);
        auto* content = new QWidget();
        auto* layout = new QVBoxLayout(content);
        TechnicalIndicatorController controller(look.texts);
        auto* selector = new TechnicalIndicatorSelector(controller);
        layout->addWidget(selector);
        layout->addStretch(1);
        auto* panel = new PanelTheme(PanelThemeLevel::level1, content);
        panel->setAutoFillBackground(true);
        window.scope->setContent(panel);
        window.scope->resize(900, 200);
        window.show();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        // Every option shows its whole text (French ones are wider than their 100-px cells).
        for (int row = 0; row < 3; ++row)
            for (ClickableItem* option : selector->options(row))
                EXPECT_GE(option->width(), option->sizeHint().width()) << look.name << " " << qPrintable(option->text());
        saveMetricsShot(window.scope, QStringLiteral("metrics_selector_%1").arg(look.name));
    }
}

}  // namespace
}  // namespace zt::test
