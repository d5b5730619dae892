#include "pages/workspace/SectionsController.h"

#include "models/user_context/PageContext.h"
#include "models/user_context/UserContext.h"

namespace zt {

namespace {

SectionContextPtr findSection(UserContext& context, const std::function<bool(const SectionContext&)>& matches) {
    const auto page = context.findPageContext<ChartPageContext>();
    if (!page) return nullptr;
    for (const SectionContextPtr& section : page->sectionsContexts)
        if (section && matches(*section)) return section;
    return nullptr;
}

}  // namespace

SectionsController::SectionsController(std::function<UserContext&()> userContext, QObject* parent)
    : QObject(parent), userContext_(std::move(userContext)) {}

void SectionsController::onEnteringSection(const QString& id) {
    if (auto section = findSection(userContext_(), [&](const SectionContext& s) { return s.id == id; }))
        section->onEnteringSection();
}

void SectionsController::onLeavingSection(const QString& id) {
    if (auto section = findSection(userContext_(), [&](const SectionContext& s) { return s.id == id; }))
        section->onLeavingSection();
}

void SectionsController::onApplicationLoaded() {
    const auto charting = findSection(userContext_(), [](const SectionContext& s) {
        return s.type == QLatin1String(chartingSectionType);
    });
    if (!charting) return;
    if (current_) onLeavingSection(*current_);
    charting->onEnteringSection();
    current_ = charting->id;
    emit currentSectionChanged();
}

}  // namespace zt
