/*
 * Checks that Json stores QString, QDateTime and BigFloat values in their document forms and reads
 * each one back unchanged. Text stays text, a date becomes ISO text with milliseconds, a BigFloat
 * becomes a decimal string, and an invalid date becomes null. Reading a stored value that has
 * another form throws JsonFieldError.
 */
#include <gtest/gtest.h>

#include "core/json/JsonRead.h"

using zt::BigFloat;
using zt::Json;
using zt::JsonFieldError;

TEST(JsonSerializers, ValueTypesKeepTheirDocumentForms) {
    const QDateTime when = QDateTime::fromString("2026-12-13T20:37:35.123Z", Qt::ISODateWithMs);
    const Json doc = {{"name", QStringLiteral("Évian")}, {"when", when}, {"qty", BigFloat::parse("0.1")},
                      {"none", QDateTime()}};
    // The BigFloat is written as the string "0.1" rather than as a JSON number, so its exact
    // decimal survives the round trip.
    EXPECT_EQ(doc.dump(), R"({"name":"Évian","when":"2026-12-13T20:37:35.123Z","qty":"0.1","none":null})");

    EXPECT_EQ(doc["name"].get<QString>(), QStringLiteral("Évian"));
    EXPECT_EQ(doc["when"].get<QDateTime>().toMSecsSinceEpoch(), when.toMSecsSinceEpoch());
    EXPECT_EQ(doc["qty"].get<BigFloat>(), BigFloat::parse("0.1"));
    EXPECT_FALSE(doc["none"].get<QDateTime>().isValid());
}

TEST(JsonSerializers, AValueOfAnotherFormIsRefused) {
    EXPECT_THROW(Json(5).get<QString>(), JsonFieldError);
    EXPECT_THROW(Json(0.1).get<BigFloat>(), JsonFieldError);  // amounts never pass through a double
    EXPECT_THROW(Json("abc").get<BigFloat>(), JsonFieldError);
    EXPECT_THROW(Json("yesterday").get<QDateTime>(), JsonFieldError);
}
