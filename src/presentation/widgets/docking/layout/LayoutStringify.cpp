/*
 * Writes each area as its index and, in parentheses, a kind letter and its fields; areas are
 * joined by commas after "V1:" and the area count. Fields are joined by ';': id length, id, flex,
 * size, min and max. Items and tabs then add T or F for maximized, tabs add the selected index,
 * and tabs, rows and columns add their children's index numbers. An absent number leaves its field
 * empty.
 */
#include "presentation/widgets/docking/layout/LayoutStringify.h"

#include "core/math/NumberText.h"
#include "presentation/widgets/docking/layout/DockingErrors.h"

namespace zt::LayoutStringify {

namespace {

void appendNumber(QString& out, const std::optional<double>& value) {
    if (value) out += QLatin1String(NumberText::real(*value));
}

void appendArea(QString& out, const DockingArea& area, const LayoutParser& parser) {
    const QString id = parser.idToString(area.id());
    // The length prefix lets a reader take the id by count, so an id may itself hold ';', ',' or
    // ')'.
    out += QString::number(id.size());
    out += u';';
    out += id;
    out += u';';
    appendNumber(out, area.flex());
    out += u';';
    appendNumber(out, area.size());
    out += u';';
    appendNumber(out, area.min());
    out += u';';
    appendNumber(out, area.max());
}

void appendChildren(QString& out, const DockingParentArea& parent) {
    bool first = true;
    for (const auto& child : parent.children()) {
        // Children are written by index, so each must already have one; an index of -1 means the
        // child has none.
        if (child->index() == -1) throw DockingStateError(QStringLiteral("Child does not belong to any layout."));
        if (!first) out += u',';
        first = false;
        out += QString::number(child->index());
    }
}

QChar letter(DockingAreaKind kind) {
    switch (kind) {
    case DockingAreaKind::item: return u'I';
    case DockingAreaKind::tabs: return u'T';
    case DockingAreaKind::column: return u'C';
    // A row leaves the switch and gets 'R'.
    case DockingAreaKind::row: break;
    }
    return u'R';
}

}  // namespace

QString stringify(const std::vector<DockingAreaPtr>& areas, const LayoutParser& parser) {
    QString out;
    // A guess of 48 characters per area; a longer text still grows as needed.
    out.reserve(static_cast<qsizetype>(16 + areas.size() * 48));
    out += QStringLiteral("V1:");
    out += QString::number(areas.size());
    out += u':';
    bool first = true;
    for (const auto& area : areas) {
        if (!first) out += u',';
        first = false;
        out += QString::number(area->index());
        out += u'(';
        out += letter(area->kind());
        out += u';';
        appendArea(out, *area, parser);
        if (area->kind() == DockingAreaKind::item) {
            out += static_cast<const DockingItem&>(*area).maximized() ? u";T" : u";F";
        } else if (area->kind() == DockingAreaKind::tabs) {
            const auto& tabs = static_cast<const DockingTabs&>(*area);
            out += tabs.maximized() ? u";T;" : u";F;";
            out += QString::number(tabs.selectedIndex());
        }
        if (area->kind() != DockingAreaKind::item) {
            out += u';';
            appendChildren(out, static_cast<const DockingParentArea&>(*area));
        }
        out += u')';
    }
    return out;
}

QString stringifyArea(const DockingArea& area, const LayoutParser& parser) {
    QString out;
    appendArea(out, area, parser);
    return out;
}

QString stringifyParent(const DockingParentArea& parent) {
    QString out;
    appendChildren(out, parent);
    return out;
}

}  // namespace zt::LayoutStringify
