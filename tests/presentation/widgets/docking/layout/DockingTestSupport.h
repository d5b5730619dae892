#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <ostream>

#include "presentation/widgets/docking/layout/DockingController.h"
#include "presentation/widgets/docking/layout/DockingErrors.h"
#include "support/QtPrinters.h"

namespace zt {

namespace docking_test {

inline DockingItemPtr item(const QString& id, DockingItemOptions options = {}) {
    options.id = id;
    return DockingItem::create(nullptr, options);
}

// The tree as a short text: an item by its id, "T1(a,b)" a tabs area showing tab 1, "R(..)" a row,
// "C(..)" a column; "-" an empty tree.
inline QString shape(const DockingAreaPtr& area) {
    if (!area) return QStringLiteral("-");
    if (area->kind() == DockingAreaKind::item) return area->id().toString();
    QString out = area->kind() == DockingAreaKind::row      ? QStringLiteral("R")
                  : area->kind() == DockingAreaKind::column ? QStringLiteral("C")
                                                            : QStringLiteral("T%1").arg(static_cast<DockingTabs&>(*area).selectedIndex());
    out += u'(';
    const auto& children = static_cast<DockingParentArea&>(*area).children();
    for (size_t i = 0; i < children.size(); ++i) out += (i ? QStringLiteral(",") : QString()) + shape(children[i]);
    return out + u')';
}

// Automatic ids 1, 2, 3 ... for the areas that changes make.
inline DockingIdSource countingIds() {
    auto next = std::make_shared<quint64>(0);
    return [next] { return ++*next; };
}

// The message of the docking error the call raises, "" when it raises none, "other" for
// another exception; the kind as "argument" or "state".
struct Raised {
    QString kind;
    QString message;
};
template <typename Call>
Raised raised(Call&& call) {
    try {
        call();
    } catch (const DockingArgumentError& e) {
        return {QStringLiteral("argument"), e.message()};
    } catch (const DockingStateError& e) {
        return {QStringLiteral("state"), e.message()};
    } catch (const std::exception& e) {
        return {QStringLiteral("other"), QString::fromUtf8(e.what())};
    }
    return {};
}

}  // namespace docking_test
}  // namespace zt
