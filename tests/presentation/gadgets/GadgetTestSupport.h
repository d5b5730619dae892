#pragma once

#include <QApplication>
#include <QDateTime>
#include <QTimeZone>
#include <map>
#include <memory>
#include <optional>

#include "models/user_context/JournalSectionContext.h"
#include "presentation/PresentationFakes.h"
#include "presentation/gadgets/GadgetWidget.h"
#include "presentation/gadgets/JournalAccountPort.h"
#include "services/data_analysis/DataAnalysisService.h"
#include "services/data_analysis/JournalFixtures.h"
#include "support/FakeClock.h"

namespace zt::test {

// 20 June 2024, 10:00 local time.
inline qint64 gadgetNowMs() {
    return QDateTime(QDate(2024, 6, 20), QTime(10, 0)).toMSecsSinceEpoch();
}

// The analysis service over a fake broker at a fixed time, and a journal section whose period
// the gadgets follow.
struct GadgetFixture {
    GadgetFixture()
        : clock(std::make_shared<FakeClock>(gadgetNowMs())), sources(std::make_shared<FakeAnalysisSources>(clock)),
          analysis(DataAnalysisService::Dependencies{sources, clock}),
          section(std::make_shared<JournalSectionContext>()) {}
    // The broker goes with the fixture: what still waits for it fails rather than stays suspended.
    ~GadgetFixture() { sources->closeSession(); }
    GadgetFixture(const GadgetFixture&) = delete;
    GadgetFixture& operator=(const GadgetFixture&) = delete;

    GadgetEnvironment environment() { return {&analysis, clock, nullptr}; }
    EditableLayoutItemPtr item(const QString& type, const QString& status = {},
                               std::optional<QString> parameter = std::nullopt) {
        auto made = std::make_shared<EditableLayoutItem>();
        made->type = type;
        made->statusAsString = status;
        made->parameter = std::move(parameter);
        return made;
    }

    // A long trade of one unit, bought and sold at the prices that many days before now.
    void addTrade(const QString& symbol, const QString& entry, const QString& exit, double daysBack) {
        const qint64 at = clock->nowMs() - static_cast<qint64>(daysBack * 86'400'000);
        sources->orderList.push_back(
            journalOrder({.symbol = symbol, .baseQty = "1", .price = entry, .updatedMs = at - 3'600'000}));
        sources->orderList.push_back(
            journalOrder({.symbol = symbol, .side = OrderSide::sell, .baseQty = "1", .price = exit, .updatedMs = at}));
    }
    // Runs an analysis to its end.
    void analyseNow() {
        auto pending = analysis.analyse();
        QCoreApplication::processEvents();
        while (!pending->isFinished() && clock->advanceToNextSleep()) QCoreApplication::processEvents();
    }

    std::shared_ptr<FakeClock> clock;
    std::shared_ptr<FakeAnalysisSources> sources;
    DataAnalysisService analysis;
    std::shared_ptr<JournalSectionContext> section;
};

// An account whose assets convert to the user's US dollars at the given rates.
class UsdRatedAccount : public JournalAccountPort {
public:
    std::map<QString, double> rates;

    std::optional<double> rateToUserCurrency(const QString& asset) override {
        const auto it = rates.find(asset);
        return it == rates.end() ? std::nullopt : std::optional<double>(it->second);
    }
    std::optional<CurrencyAsset> userCurrency() const override {
        CurrencyAsset usd;
        usd.code = QStringLiteral("USD");
        usd.symbol = QStringLiteral("$");
        return usd;
    }
};

}  // namespace zt::test
