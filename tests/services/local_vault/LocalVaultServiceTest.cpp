/*
 * Tests LocalVaultService over two secure stores: a memory store whose contents can be inspected,
 * and a store whose every call throws. Each coroutine result is driven to completion by pumping
 * the event loop, so the tests stay synchronous. The pinned rules are that reads and deletes
 * swallow store failures, while a failed save raises an error whose message carries the store's
 * reason but not the value being saved.
 */
#include "services/local_vault/LocalVaultService.h"

#include "support/AsyncTestSupport.h"

#include <gtest/gtest.h>

namespace zt {
namespace {

// A store that fails every call, the way a locked or missing keychain does.
class FailingStore final : public SecureStore {
public:
    // The throw comes before co_return, so it surfaces when the task is awaited, as a real store's
    // failure would.
    QCoro::Task<std::optional<QString>> read(QString) override { throw SecureStoreError("No keyring daemon"); co_return std::nullopt; }
    QCoro::Task<void> write(QString, QString) override { throw SecureStoreError("No keyring daemon"); co_return; }
    QCoro::Task<void> remove(QString) override { throw SecureStoreError("No keyring daemon"); co_return; }
};

// Starts the task, pumps the event loop until it has finished, and then returns its value or
// rethrows its exception.
template <typename T>
T run(QCoro::Task<T> task) {
    auto outcome = test::startTask(std::move(task));
    EXPECT_TRUE(test::pumpUntil([&] { return outcome->done; }));
    return outcome->get();
}

TEST(LocalVaultServiceTest, StoresReadsAndDeletesValues) {
    auto store = std::make_shared<MemorySecureStore>();
    LocalVaultService vault(store);
    EXPECT_FALSE(run(vault.getValue(LocalVaultService::brokerConnection)).has_value());
    run(vault.saveValue(LocalVaultService::brokerConnection, QStringLiteral("Binance")));
    EXPECT_EQ(run(vault.getValue(LocalVaultService::brokerConnection)), QStringLiteral("Binance"));
    run(vault.deleteValue(LocalVaultService::brokerConnection));
    // A second delete of a key that is already gone must not fail.
    run(vault.deleteValue(LocalVaultService::brokerConnection));
    EXPECT_TRUE(store->values().isEmpty());
}

TEST(LocalVaultServiceTest, AFailingStoreReadsAsNoneDeletesSilentlyAndFailsSavesWithoutTheSecret) {
    LocalVaultService vault(std::make_shared<FailingStore>());
    EXPECT_FALSE(run(vault.getValue(LocalVaultService::brokerOauthapiSecrets)).has_value());
    // A failing delete gives no error to the caller.
    run(vault.deleteValue(LocalVaultService::brokerOauthapiSecrets));
    try {
        run(vault.saveValue(LocalVaultService::brokerOauthapiSecrets, QStringLiteral("{\"live_Binance\":\"s3cr3t\"}")));
        FAIL() << "saving into a failing store must raise";
    } catch (const std::runtime_error& e) {
        // The message is the store's reason behind a fixed prefix, and the secret passed in never
        // appears in it.
        EXPECT_STREQ(e.what(), "Error saving value: No keyring daemon");
    }
}

}  // namespace
}  // namespace zt
