/*
 * Makes automatic docking ids and gives ids their text form. Every automatic number comes from the
 * global random generator with its top two bits cleared.
 */
#include "presentation/widgets/docking/layout/DockingId.h"

#include <QRandomGenerator>

namespace zt {

namespace {
// Keeps the low 62 bits, so an automatic number runs from 0 to 2^62 − 1.
constexpr quint64 idMask = (quint64(1) << 62) - 1;
}

DockingId DockingId::automatic(quint64 number) {
    DockingId id;
    id.automatic_ = true;
    id.number_ = number;
    return id;
}

QString DockingId::toString() const {
    return automatic_ ? QStringLiteral("area id: ") + QString::number(number_) : text_;
}

DockingIdSource randomDockingIds() {
    return [] { return QRandomGenerator::global()->generate64() & idMask; };
}

DockingId newAutomaticDockingId() { return DockingId::automatic(QRandomGenerator::global()->generate64() & idMask); }

}  // namespace zt
