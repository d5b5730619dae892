/*
 * Checks, reads, repairs and writes the workspace document for the repository storage. check
 * accepts a JSON object only when some section's "chartingViews" list passes isValidChartingViews,
 * and raises DamagedDocumentError for shapes too broken to judge. decode builds the workspace
 * through the hooks and rejects one without a chart page. Before each write, prepareForSave
 * repairs the in-memory workspace so that the text it gives passes the same check; encode adds the
 * environment's version and the theme the hooks report.
 */
#include "services/repository/UserContextRepositoryStorage.h"

#include "core/log/LogService.h"
#include "models/user_context/ChartingSectionContext.h"

namespace zt {

namespace {

// "$.pagesContexts[*].sectionsContexts[*].chartingViews": one match per section holding the key.
std::vector<const Json*> chartingViewsMatches(const Json& document) {
    // A missing or non-array level above the views gives no match rather than an error, so check
    // then answers invalid.
    std::vector<const Json*> matches;
    const auto pages = document.find("pagesContexts");
    if (pages == document.end() || !pages->is_array()) return matches;
    for (const Json& page : *pages) {
        if (!page.is_object()) continue;
        const auto sections = page.find("sectionsContexts");
        if (sections == page.end() || !sections->is_array()) continue;
        for (const Json& section : *sections) {
            if (!section.is_object()) continue;
            const auto views = section.find("chartingViews");
            // The pointers lead into the document, so the matches are usable only while that
            // document lives unchanged.
            if (views != section.end()) matches.push_back(&*views);
        }
    }
    return matches;
}

// An empty or non-array list, a view without a non-empty chart list, or a chart with an empty pane
// list gives false. A view or chart that is not an object, or a chart with no pane array, throws
// instead. Example: [{"chartingContexts":[{"subWindowsContext":[]}]}] gives false.
bool isValidChartingViews(const Json& views) {
    if (!views.is_array() || views.empty()) return false;
    for (const Json& view : views) {
        if (!view.is_object()) throw DamagedDocumentError("A chart view is not an object");
        const auto charts = view.find("chartingContexts");
        if (charts == view.end() || !charts->is_array() || charts->empty()) return false;
        for (const Json& chart : *charts) {
            if (!chart.is_object()) throw DamagedDocumentError("A chart is not an object");
            const auto panes = chart.find("subWindowsContext");
            if (panes == chart.end() || !panes->is_array()) throw DamagedDocumentError("A chart has no list of panes");
            if (panes->empty()) return false;
        }
    }
    return true;
}

}  // namespace

UserContextRepositoryStorage::UserContextRepositoryStorage(const RepositoryEnvironment& environment, Hooks hooks)
    : TypedRepositoryStorage(QString::fromLatin1(documentName), environment), hooks_(std::move(hooks)) {
    resetValue();
}

bool UserContextRepositoryStorage::hasUsableChartingViews(const Json& document) {
    // One usable match is enough, and earlier invalid matches do not stop the search. A match that
    // throws ends the search with its error, even when a later one would be usable.
    for (const Json* views : chartingViewsMatches(document))
        if (isValidChartingViews(*views)) return true;
    return false;
}

RepositoryStorage::Check UserContextRepositoryStorage::check(const QString&, const Json& document) const {
    // A value that is not an object cannot be searched, so it counts as damaged rather than
    // invalid.
    if (!document.is_object()) throw DamagedDocumentError("The document is not a JSON object");
    return hasUsableChartingViews(document) ? Check::valid : Check::invalid;
}

void UserContextRepositoryStorage::decode(const Json& document) {
    UserContextDocumentInfo info;
    // The theme read into info is applied only after value_ is replaced, so a decode that throws
    // changes neither the value nor the theme.
    UserContextPtr context = UserContext::fromJson(document, hooks_.environment, &info);
    if (!context->findPageContext<ChartPageContext>()) throw DamagedDocumentError("The workspace has no chart page");
    value_ = std::move(context);
    if (hooks_.setDarkTheme) hooks_.setDarkTheme(info.isDarkTheme);
}

Json UserContextRepositoryStorage::encode() const {
    // Without an isDarkTheme hook the light theme (false) is written.
    UserContextDocumentInfo info{environment().version, hooks_.isDarkTheme && hooks_.isDarkTheme()};
    return value_->toJson(info);
}

// The constructor calls this too, so value_ holds the hook's default before the first load.
void UserContextRepositoryStorage::resetValue() { value_ = hooks_.createDefault(); }

void UserContextRepositoryStorage::prepareForSave() {
    // Writing "|| repaired" after the call keeps ensureUsableViews running for every charting
    // section instead of short-circuiting once one section was repaired.
    bool repaired = false;
    bool hasCharting = false;
    for (const auto& page : value_->pagesContexts) {
        for (const auto& section : page->sectionsContexts) {
            if (auto charting = std::dynamic_pointer_cast<ChartingSectionContext>(section)) {
                hasCharting = true;
                repaired = charting->ensureUsableViews() || repaired;
            }
        }
    }
    // With no charting section anywhere, the first chart page is reused (or appended when none
    // exists) and given a fresh section with usable views, so that check finds a match in the text
    // written.
    if (!hasCharting) {
        auto page = value_->findPageContext<ChartPageContext>();
        if (!page) value_->pagesContexts.push_back(page = std::make_shared<ChartPageContext>());
        auto charting = std::make_shared<ChartingSectionContext>(hooks_.environment.events);
        charting->ensureUsableViews();
        page->sectionsContexts.push_back(std::move(charting));
        repaired = true;
    }
    if (repaired)
        LogService::error(QStringLiteral("The workspace held a chart view that would not load"),
                          QStringLiteral("Repaired before saving"));
}

QString UserContextRepositoryStorage::invalidMessage() const {
    return QStringLiteral("Invalid user context - reset the context");
}

QString UserContextRepositoryStorage::decodeErrorPrefix() const { return QStringLiteral("Error decoding UserContext: "); }

}  // namespace zt
