/*
 * Checks what launch logs for a coroutine it runs on behalf of an owner, a QObject pointer or a
 * shared state. The coroutine waits on a gate the test completes. Before that, the test may
 * destroy the owner. Each case says whether the failure and the outlived owner should show up in
 * the log of a temporary support folder. Each case runs once with each kind of owner.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <memory>
#include <stdexcept>

#include "core/async/Completer.h"
#include "core/async/Launch.h"
#include "support/AsyncTestSupport.h"
#include "support/TestSupport.h"

namespace zt {
namespace {

// Waits for the gate, then fails or ends.
QCoro::Task<> gated(Completer<bool> gate, std::shared_ptr<bool> resumed) {
    // The gate's value chooses the ending: true throws, false ends normally.
    const bool fail = co_await gate.future();
    *resumed = true;
    if (fail) throw std::runtime_error("The disk is full");
}

struct OwnerCase {
    const char* name;
    bool fail;
    bool ownerGoesFirst;
    bool failureLogged;
    bool outlivedLogged;
};

class LaunchTest : public ::testing::TestWithParam<OwnerCase> {};

TEST_P(LaunchTest, FailureAndOutlivedOwnerAreLogged) {
    const OwnerCase& c = GetParam();
    for (const bool objectOwner : {true, false}) {
        SCOPED_TRACE(objectOwner ? "QObject owner" : "shared state owner");
        test::TempSupportFolder folder;
        auto object = std::make_unique<QObject>();
        auto state = std::make_shared<int>(0);
        Completer<bool> gate;
        const auto resumed = std::make_shared<bool>(false);
        // Both branches pass the same label, which the log must name whenever it reports anything.
        if (objectOwner)
            launch(object.get(), gated(gate, resumed), QStringLiteral("Saving a template"));
        else
            launch(state, gated(gate, resumed), QStringLiteral("Saving a template"));
        // Dropping both owners covers either branch; only the one handed to launch matters.
        if (c.ownerGoesFirst) {
            object.reset();
            state.reset();
        }
        gate.complete(c.fail);
        // The coroutine still resumes after its owner is gone; the outlived owner is only logged,
        // not stopped.
        ASSERT_TRUE(test::pumpUntil([&] { return *resumed; }));
        const QString log = folder.logText();
        EXPECT_EQ(log.contains("The disk is full"), c.failureLogged) << log.toStdString();
        EXPECT_EQ(log.contains("after its owner was destroyed"), c.outlivedLogged) << log.toStdString();
        if (c.failureLogged || c.outlivedLogged) {
            EXPECT_TRUE(log.contains("Saving a template"));
        }
    }
}

// The outlived report follows ownerGoesFirst alone and the failure report follows fail alone, so
// the last case expects both.
INSTANTIATE_TEST_SUITE_P(Cases, LaunchTest,
                         ::testing::Values(OwnerCase{"EndsQuietly", false, false, false, false},
                                           OwnerCase{"FailureLogged", true, false, true, false},
                                           OwnerCase{"OutlivedOwner", false, true, false, true},
                                           OwnerCase{"FailureAfterOwner", true, true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zt
