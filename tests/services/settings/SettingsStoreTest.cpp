/*
 * Checks that typed values written by one SettingsStore are read back by a new store on the same
 * file. The first store is synced and destroyed inside its scope before the second one opens the
 * file. The test also covers a missing key, a key read as the wrong kind, and removal.
 */
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace zt {
namespace {

TEST(SettingsStoreTest, TypedValuesSurviveANewStoreOnTheSameFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.ini"));
    {
        SettingsStore store(file);
        // On a fresh file, a key that was never written reads as absent rather than false.
        EXPECT_FALSE(store.getBool(SettingsKeys::hasDefaultWatchlists).has_value());
        store.setBool(SettingsKeys::hasDefaultWatchlists, true);
        store.setDouble(SettingsKeys::windowLeft, 12.5);
        store.setString(SettingsKeys::ga4UserId, QStringLiteral("5f0c"));
        store.setStringList(SettingsKeys::favoriteIcons, {QStringLiteral("star")});
        store.setStringList(SettingsKeys::recentIcons, {QStringLiteral("a"), QStringLiteral("b")});
        store.sync();
    }
    SettingsStore store(file);
    EXPECT_EQ(store.getBool(SettingsKeys::hasDefaultWatchlists), true);
    EXPECT_EQ(store.getDouble(SettingsKeys::windowLeft), 12.5);
    EXPECT_EQ(store.getString(SettingsKeys::ga4UserId), QStringLiteral("5f0c"));
    EXPECT_EQ(store.getStringList(SettingsKeys::favoriteIcons), QStringList{QStringLiteral("star")});
    EXPECT_EQ(store.getStringList(SettingsKeys::recentIcons), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // A value of another kind reads as absent.
    EXPECT_FALSE(store.getBool(SettingsKeys::ga4UserId).has_value());
    // After removal, contains reports the key gone.
    store.remove(SettingsKeys::ga4UserId);
    EXPECT_FALSE(store.contains(SettingsKeys::ga4UserId));
}

}  // namespace
}  // namespace zt
