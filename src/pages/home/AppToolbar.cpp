/*
 * Builds the toolbar row: the AppMenu at the left, wrapped by the features tour's connect_user
 * step when a tour exists, a stretch, then language, theme, colour scheme, layouts and help items,
 * each followed by a gap spacer. Every applicationEvent from the controller rebuilds those items,
 * so they show the current locale, theme, scheme and saved layouts. Layout actions find the
 * charting section of the chart page in the user context, change its dockingTemplates or applied
 * layout, and then call controller.notify(). Menu callbacks guard against a destroyed toolbar with
 * QPointer and run async work through launch.
 */
#include "pages/home/AppToolbar.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPainter>
#include <algorithm>

#include "core/async/Launch.h"
#include "models/user_context/PageContext.h"
#include "models/user_context/ChartingSectionContext.h"
#include "models/user_context/UserContext.h"
#include "pages/onboarding/FeaturesTourService.h"
#include "pages/workspace/SectionsController.h"
#include "presentation/ports/AppControllerPort.h"
#include "presentation/ports/UserAppearancePort.h"
#include "presentation/theming/AppearanceSwitch.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeBuilder.h"
#include "presentation/theming/ThemeScheme.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/dialogs/AlertDialogBox.h"

namespace zt {

namespace {

constexpr IconData spaceDashboard{0xE66B};
constexpr IconData bullhornOutline{0xF0B23};  // of the Material Design Icons set
constexpr IconData rateReview{0xE560};
constexpr IconData deleteIcon{0xE872};
constexpr IconData editNote{0xE745};
constexpr double boxSide = 12;

// The colour box of a scheme colour: a 12 x 12 square with corners rounded 2.
ContentPainter colorSchemeBox(const QColor& color) {
    // The painter's colour argument is ignored: the box always shows the captured scheme colour.
    return {QSizeF(boxSide, boxSide), [color](QPainter& painter, const QRectF& rect, const QColor&) {
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(Qt::NoPen);
                painter.setBrush(color);
                painter.drawRoundedRect(rect, 2, 2);
            }};
}

// Null when there is no chart page or it has no charting section.
std::shared_ptr<ChartingSectionContext> chartingSectionOf(UserContext& context) {
    const auto page = context.findPageContext<ChartPageContext>();
    return page ? page->findSectionContext<ChartingSectionContext>() : nullptr;
}

// Asks for the new layout's name; saves the section's current layout under it unless the name is
// empty or already used (ignoring letter case).
QCoro::Task<void> saveDockingLayout(AppToolbar::Dependencies deps) {
    const std::optional<QString> answer =
        co_await showTextFieldDialog(deps.dialogs, LocalizedText(TextId::provideLayoutName), QString(),
                                     LocalizedText(TextId::layoutName), editNote, LocalizedText(TextId::save),
                                     LocalizedText(TextId::cancel));
    // No answer means the dialog was cancelled.
    if (!answer) co_return;
    // Surrounding spaces are dropped before the checks, so "  Main " is stored as "Main".
    const QString name = answer->trimmed();
    if (name.isEmpty()) co_return;
    const auto charting = chartingSectionOf(deps.userContext());
    if (!charting) co_return;
    // Null entries are skipped; "Main" and "main" count as the same name.
    for (const auto& saved : charting->dockingTemplates) {
        if (saved && saved->name.compare(name, Qt::CaseInsensitive) == 0) {
            co_await showOkDialog(deps.dialogs, LocalizedText(TextId::unableToSave),
                                  LocalizedText(TextId::nameAlreadyUsed));
            co_return;
        }
    }
    // Runs on the section before its dockingLayout is read for the new template.
    deps.sections.onLeavingSection(charting->id);
    charting->dockingTemplates.push_back(
        std::make_shared<DockingLayoutContext>(DockingLayoutContext{name, charting->dockingLayout.dockingLayout}));
    deps.controller.notify();
}

QCoro::Task<void> confirmDeleteLayout(AppToolbar::Dependencies deps, std::shared_ptr<DockingLayoutContext> layout) {
    YesNoDialogOptions options;
    options.text = LocalizedText(TextId::deleteLayoutQuestion);
    // Answering no leaves the templates unchanged.
    if (!co_await showYesNoDialog(deps.dialogs, LocalizedText(TextId::confirmation), std::move(options))) co_return;
    const auto charting = chartingSectionOf(deps.userContext());
    if (!charting) co_return;
    auto& templates = charting->dockingTemplates;
    // Matches by pointer, so only the tapped template goes, even if another has the same name.
    templates.erase(std::remove(templates.begin(), templates.end(), layout), templates.end());
    deps.controller.notify();
}

}  // namespace

AppToolbar::AppToolbar(Dependencies dependencies, QWidget* parent)
    : ThemedWidget(parent), deps_(std::move(dependencies)) {
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(4, 0, 0, 0);
    row_->setSpacing(0);
    menu_ = new AppMenu(deps_.menu);
    // Whichever widget the tour returns is what the row holds; menu_ stays the AppMenu itself.
    menuTarget_ = deps_.tour ? deps_.tour->build(FeaturesTourServiceStep::connect_user, menu_) : menu_;
    row_->addWidget(menuTarget_);
    row_->addStretch(1);
    setFixedHeight(AppMenu::boxHeight);
    // Each application event rebuilds every item after the stretch.
    connect(&deps_.controller, &AppControllerPort::applicationEvent, this, &AppToolbar::rebuild);
    rebuild();
}

QSize AppToolbar::sizeHint() const { return {400, AppMenu::boxHeight}; }

void AppToolbar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), toQColor(ApplicationTheme::of(this).backgroundColor));
}

void AppToolbar::rebuild() {
    for (QWidget* widget : std::as_const(built_)) {
        row_->removeWidget(widget);
        widget->hide();
        widget->deleteLater();  // a menu of one of them may still be handing over its choice
    }
    built_.clear();
    // The gap comes from the current theme, read again on each rebuild.
    const double gap = ApplicationTheme::of(this).gap;
    const auto addGap = [&] {
        auto* spacer = new QWidget();
        spacer->setFixedWidth(static_cast<int>(gap));
        built_.append(spacer);
    };
    built_.append(language_ = buildLanguageItem());
    addGap();
    built_.append(theme_ = buildThemeItem());
    addGap();
    built_.append(colorScheme_ = buildColorSchemeItem());
    addGap();
    built_.append(layouts_ = buildLayoutsItem());
    addGap();
    built_.append(help_ = buildHelpItem());
    addGap();
    // Added after the stretch, so the items sit at the right, each with its spacer after it.
    for (QWidget* widget : std::as_const(built_)) row_->addWidget(widget, 0, Qt::AlignVCenter);
}

std::shared_ptr<ChartingSectionContext> AppToolbar::chartingSection() const {
    return deps_.userContext ? chartingSectionOf(deps_.userContext()) : nullptr;
}

ClickableItem* AppToolbar::buildLanguageItem() {
    ClickableItemOptions options;
    options.type = ClickableItemType::dropdown;
    // The label is the current locale's language code; each entry's value is the full locale
    // string.
    options.text = AppLocalizations::languageCodeOf(deps_.controller.locale());
    for (const QString& locale : deps_.controller.locales()) {
        DropdownMenuItem item;
        item.value = locale;
        item.text = AppLocalizations::languageCodeOf(locale);
        options.dropdownItems.push_back(item);
    }
    options.dropdownWidth = 60;
    options.onDropdownItemSelected = [this](const QVariant& value) { onSelectLanguage(value.toString()); };
    return new ClickableItem(options);
}

void AppToolbar::onSelectLanguage(const QString& locale) {
    AppearanceSwitch::chooseLanguage(deps_.appearance, deps_.controller, locale, deps_.metrics);
}

ClickableItem* AppToolbar::buildThemeItem() {
    ClickableItemOptions options;
    // The icon reflects the theme at build time; a theme change reaches it through the rebuild.
    options.leftIcon = ThemeBuilder::isDarkTheme() ? Icons::darkMode : Icons::lightMode;
    options.paddingh = 2;
    AppControllerPort* controller = &deps_.controller;
    options.onTap = [controller](QPointF) { AppearanceSwitch::toggleDarkTheme(*controller); };
    return new ClickableItem(options);
}

QColor AppToolbar::colorSchemeBoxColor() const { return toQColor(deps_.appearance.colorScheme()); }

ClickableItem* AppToolbar::buildColorSchemeItem() {
    ClickableItemOptions options;
    options.type = ClickableItemType::dropdown;
    options.contentBuilder = colorSchemeBox(colorSchemeBoxColor());
    for (ThemeScheme scheme : enumInfoOf<ThemeScheme>().values()) {
        DropdownMenuItem item;
        // The value travels as an ARGB integer and is turned back into a colour on selection.
        item.value = QVariant::fromValue(toArgb(themeSchemeColor(scheme)));
        item.colorBox = toQColor(themeSchemeColor(scheme));
        options.dropdownItems.push_back(item);
    }
    options.dropdownWidth = 50;
    options.onDropdownItemSelected = [this](const QVariant& value) {
        onSelectColorScheme(colorFromArgb(value.value<uint32_t>()));
    };
    return new ClickableItem(options);
}

void AppToolbar::onSelectColorScheme(const Color& color) {
    AppearanceSwitch::chooseColorScheme(deps_.appearance, deps_.controller, color);
}

ClickableItem* AppToolbar::buildLayoutsItem() {
    ClickableItemOptions options;
    options.type = ClickableItemType::dropdown;
    options.leftIcon = spaceDashboard;
    const auto entry = [](LayoutChoice::Role role, LocalizedText text, QString name = {}) {
        DropdownMenuItem item;
        item.value = QVariant::fromValue(LayoutChoice{role, std::move(name)});
        item.text = std::move(text);
        // Only the divider role sets the divider flag; only layout entries carry a name.
        item.divider = role == LayoutChoice::Role::divider;
        return item;
    };
    options.dropdownItems.push_back(entry(LayoutChoice::Role::save, LocalizedText(TextId::saveAs)));
    options.dropdownItems.push_back(entry(LayoutChoice::Role::reset, LocalizedText(TextId::reset)));
    options.dropdownItems.push_back(entry(LayoutChoice::Role::divider, QStringLiteral("---")));
    if (const auto charting = chartingSection()) {
        QPointer<AppToolbar> self(this);
        for (const auto& layout : charting->dockingTemplates) {
            if (!layout) continue;
            DropdownMenuItem item = entry(LayoutChoice::Role::layout, layout->name, layout->name);
            item.trailingIcon = deleteIcon;
            // The shared pointer in the capture is what deletion later matches by.
            item.onTrailingTap = [self, layout] {
                if (self) launch(self, self->deleteDockingLayout(layout), QStringLiteral("Deleting a layout"));
            };
            options.dropdownItems.push_back(item);
        }
    }
    options.dropdownWidth = 220;
    QPointer<AppToolbar> self(this);
    options.onDropdownItemSelected = [self](const QVariant& value) {
        // A divider choice reaches selectDockingLayout too and does nothing there.
        if (self) launch(self, self->selectDockingLayout(value.value<LayoutChoice>()), QStringLiteral("Layouts"));
    };
    return new ClickableItem(options);
}

QCoro::Task<void> AppToolbar::selectDockingLayout(LayoutChoice choice) {
    switch (choice.role) {
    case LayoutChoice::Role::save:
        co_await onSaveDockingLayout();
        break;
    case LayoutChoice::Role::reset:
        onResetDockingLayout();
        break;
    case LayoutChoice::Role::divider:
        break;
    case LayoutChoice::Role::layout:
        if (const auto charting = chartingSection()) {
            // The layout is applied by its name, then listeners are notified.
            charting->applyDockingTemplate(choice.name);
            deps_.controller.notify();
        }
        break;
    }
}

// deps_ is passed by value, so the coroutine keeps its own Dependencies across its awaits.
QCoro::Task<void> AppToolbar::onSaveDockingLayout() { return saveDockingLayout(deps_); }

void AppToolbar::onResetDockingLayout() {
    const auto charting = chartingSection();
    if (!charting) return;
    // Reset asks the section to apply an empty template name.
    charting->applyDockingTemplate(QString());
    deps_.controller.notify();
}

QCoro::Task<void> AppToolbar::deleteDockingLayout(std::shared_ptr<DockingLayoutContext> layout) {
    // Like saving, this gets its own copy of the dependencies.
    return confirmDeleteLayout(deps_, std::move(layout));
}

ClickableItem* AppToolbar::buildHelpItem() {
    ClickableItemOptions options;
    options.type = ClickableItemType::dropdown;
    options.leftIcon = Icons::help;
    QPointer<AppToolbar> self(this);
    DropdownMenuItem feedback;
    feedback.icon = bullhornOutline;
    feedback.text = LocalizedText(TextId::feedback);
    feedback.onTap = [self] {
        if (self) self->showFeedbackDialog();
    };
    DropdownMenuItem tour;
    tour.icon = rateReview;
    tour.text = LocalizedText(TextId::featuresTour);
    tour.onTap = [self] {
        if (self && self->deps_.tour) self->deps_.tour->start(self);
    };
    // Without the vendor's site there is no feedback page: the entry is not offered.
    if (deps_.vendorSite && deps_.vendorSite()) options.dropdownItems.push_back(feedback);
    options.dropdownItems.push_back(tour);
    options.dropdownWidth = 240;
    return new ClickableItem(options);
}

void AppToolbar::showFeedbackDialog() {
    // The site is read again at tap time; with none, the tap does nothing.
    const std::optional<QUrl> site = deps_.vendorSite ? deps_.vendorSite() : std::nullopt;
    if (!site) return;
    // feedbackPath is resolved relative to the vendor's site address.
    const QUrl page = site->resolved(QUrl(QLatin1String(feedbackPath)));
    // An openUrl dependency, when set, is used instead of the desktop's default handler.
    if (deps_.openUrl)
        deps_.openUrl(page);
    else
        QDesktopServices::openUrl(page);
}

}  // namespace zt
