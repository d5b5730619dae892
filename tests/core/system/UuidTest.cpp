/*
 * Checks that Uuid::v1 puts the given millisecond into the version-one timestamp with a node
 * marked as not a hardware address, and that Uuid::v4 gives a lowercase 36-character random UUID.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QUuid>

#include "core/system/Uuid.h"

namespace zt {
namespace {

TEST(Uuid, VersionOneCarriesTheTimeAndARandomMulticastNode) {
    const qint64 ms = 1704067200123;  // 2024-01-01T00:00:00.123Z
    const QString a = Uuid::v1(ms);
    const QString b = Uuid::v1(ms);
    const QRegularExpression form(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-1[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, b) << "two ids of the same millisecond differ";

    const QUuid id(a);
    // The 60-bit timestamp is rebuilt from the low 12 bits of the third field, then the second
    // field, then the first.
    const quint64 ticks = (quint64(id.data3 & 0x0FFF) << 48) | (quint64(id.data2) << 32) | id.data1;
    EXPECT_EQ(static_cast<qint64>((ticks - 0x01B21DD213814000ULL) / 10000), ms);
    EXPECT_TRUE(id.data4[2] & 0x01) << "the node id is marked as not a hardware address";
}

TEST(Uuid, VersionFour) {
    const QString id = Uuid::v4();
    EXPECT_EQ(QUuid(id).version(), QUuid::Random);
    EXPECT_EQ(id, id.toLower());
    EXPECT_EQ(id.size(), 36);
}

}  // namespace
}  // namespace zt
