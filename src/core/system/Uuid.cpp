/*
 * Builds UUID strings: version 4 straight from Qt's generator, version 1 by packing the low 60
 * bits of a tick count, a random clock sequence and a random node into QUuid's fields.
 */
#include "core/system/Uuid.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QUuid>

namespace zt::Uuid {

namespace {
// 100-nanosecond intervals between 15 October 1582 and 1 January 1970.
constexpr std::uint64_t gregorianOffset = 0x01B21DD213814000ULL;
}  // namespace

QString v4() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString v1(std::int64_t msSinceEpoch) {
    // Adding 0 to 9999 ticks keeps the value inside its millisecond: ms 1 gives gregorianOffset
    // plus 10000 to 19999.
    QRandomGenerator* random = QRandomGenerator::global();
    // Sub-millisecond ticks are random too: the clock gives milliseconds only.
    const std::uint64_t ticks = gregorianOffset + static_cast<std::uint64_t>(msSinceEpoch) * 10000ULL +
                                random->bounded(10000U);
    const auto timeLow = static_cast<std::uint32_t>(ticks & 0xFFFFFFFFULL);
    const auto timeMid = static_cast<std::uint16_t>((ticks >> 32) & 0xFFFF);
    // Takes bits 48 to 59 of ticks and puts 1 in the field's top four bits, so 0x0ABC becomes
    // 0x1ABC.
    const auto timeHigh = static_cast<std::uint16_t>(((ticks >> 48) & 0x0FFF) | 0x1000);  // version 1
    const std::uint32_t sequence = random->generate();
    // Keeps 14 random bits and sets the top two to binary 10.
    const auto clockSeq = static_cast<std::uint16_t>((sequence & 0x3FFF) | 0x8000);  // RFC 4122 variant
    // Bit 40 is the low bit of the node's first byte.
    const std::uint64_t node = (random->generate64() & 0xFFFFFFFFFFFFULL) | 0x010000000000ULL;  // multicast bit
    const QUuid id(timeLow, timeMid, timeHigh, static_cast<uchar>(clockSeq >> 8), static_cast<uchar>(clockSeq & 0xFF),
                   static_cast<uchar>(node >> 40), static_cast<uchar>(node >> 32), static_cast<uchar>(node >> 24),
                   static_cast<uchar>(node >> 16), static_cast<uchar>(node >> 8), static_cast<uchar>(node));
    return id.toString(QUuid::WithoutBraces);
}

QString v1() { return v1(QDateTime::currentMSecsSinceEpoch()); }

}  // namespace zt::Uuid
