/*
 * Tracks the current section id and calls the entering and leaving hooks of the matching section
 * contexts, looking them up afresh in the chart page the user context holds at each call.
 */
#include "pages/workspace/SectionsController.h"

#include "models/user_context/PageContext.h"
#include "models/user_context/UserContext.h"

namespace zt {

namespace {

// Returns the first non-null section on the chart page that matches; null when there is no chart
// page or no match.
SectionContextPtr findControllerSection(UserContext& context,
                                        const std::function<bool(const SectionContext&)>& matches) {
    const auto page = context.findPageContext<ChartPageContext>();
    if (!page) return nullptr;
    for (const SectionContextPtr& section : page->sectionsContexts)
        if (section && matches(*section)) return section;
    return nullptr;
}

}  // namespace

SectionsController::SectionsController(std::function<UserContext&()> userContext, QObject* parent)
    : QObject(parent), userContext_(std::move(userContext)) {}

void SectionsController::showSection(const QString& id) {
    if (current_ == id) return;
    // The leaving hook runs under the old id, before current_ changes.
    if (current_) onLeavingSection(*current_);
    current_ = id;
    onEnteringSection(id);
    // Listeners see the new id, with the entering hook already run, before the selector is
    // activated.
    emit currentSectionChanged();
    // Before the selector exists (the first load), it selects the current section when made.
    if (onActivateSection) onActivateSection(id);
}

void SectionsController::onEnteringSection(const QString& id) {
    if (auto section = findControllerSection(userContext_(), [&](const SectionContext& s) { return s.id == id; }))
        section->onEnteringSection();
}

void SectionsController::onLeavingSection(const QString& id) {
    if (auto section = findControllerSection(userContext_(), [&](const SectionContext& s) { return s.id == id; }))
        section->onLeavingSection();
}

void SectionsController::onApplicationLoaded() {
    // Emitted first, so the selector drops the views of the old workspace before the new section
    // is shown.
    emit workspaceLoaded();
    const auto charting = findControllerSection(userContext_(), [](const SectionContext& s) {
        return s.type == QLatin1String(chartingSectionType);
    });
    if (!charting) return;
    // A different id takes a full switch, which also calls the leaving hook of the old id as found
    // in the loaded workspace.
    if (current_ != charting->id) {
        showSection(charting->id);
        return;
    }
    // A reload brings new section objects under the same id: the loaded one is entered.
    onEnteringSection(charting->id);
    emit currentSectionChanged();
    if (onActivateSection) onActivateSection(charting->id);
}

}  // namespace zt
