/*
 * Builds the shell in the constructor: a margin-less layout holding a ThemeScope, whose content is
 * the loading overlay, with a level-3 panel registered as the root window. The first showEvent
 * defers onFirstFrame through the event loop. That runs the given start step, shows the overlay
 * and starts the account load. When the load ends, whether it failed or not, showWorkspace hides
 * the overlay, applies the stored locale, follows the application's theme, adds the section
 * selector and announces the load.
 */
#include "app/ShellView.h"

#include <QTimer>
#include <QVBoxLayout>

#include "app/AppController.h"
#include "core/log/LogService.h"
#include "l10n/AppLocalizations.h"
#include "pages/workspace/SectionsSelectorWidget.h"
#include "presentation/ports/RootWindowKey.h"
#include "presentation/ports/UserAppearancePort.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/theming/ThemeBuilder.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/LoadingOverlay.h"

namespace zt {

ShellView::ShellView(Dependencies dependencies, QWidget* parent) : QWidget(parent), deps_(std::move(dependencies)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The English localisations hold only until showWorkspace applies the stored locale.
    scope_ = new ThemeScope(ThemeBuilder::root(), &AppLocalizations::english());
    layout->addWidget(scope_);
    root_ = new PanelTheme(PanelThemeLevel::level3);
    root_->setAutoFillBackground(true);
    overlay_ = new LoadingOverlay(root_);
    scope_->setContent(overlay_);
    // The root window is registered before any account is loaded.
    deps_.appKey.setRootWindow(root_);
}

SectionsSelectorWidget* ShellView::sectionArea() const { return sections_.data(); }

void ShellView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // showEvent comes each time the view is shown, and this flag limits the start to the first
    // time.
    if (firstFrameSeen_) return;
    firstFrameSeen_ = true;
    // The zero-delay timer lets the current show, and so the first frame, finish before the start
    // step runs.
    QTimer::singleShot(0, this, &ShellView::onFirstFrame);
}

void ShellView::onFirstFrame() {
    if (deps_.afterFirstFrame) deps_.afterFirstFrame();
    overlay_->showOverlay();
    // This is an immediately invoked coroutine. The QPointer skips showWorkspace if the view is
    // destroyed during the load, and a failed load is logged before the workspace is shown anyway.
    [](QPointer<ShellView> self, AppController& controller) -> QCoro::Task<> {
        try {
            co_await controller.onLoadAccount();
        } catch (const std::exception& error) {
            LogService::error(error, QStringLiteral("Unable to load the workspace"));
        }
        if (self) self->showWorkspace();
    }(QPointer<ShellView>(this), deps_.controller);
}

void ShellView::showWorkspace() {
    overlay_->hideOverlay();
    // An empty or unsupported stored locale falls back to "en". A supported one is reduced to its
    // language code.
    const QString stored = deps_.appearance.locale();
    deps_.controller.setLocale(AppLocalizations::isSupported(stored) ? AppLocalizations::languageCodeOf(stored)
                                                                     : QStringLiteral("en"));
    scope_->followApplication(&deps_.controller, &deps_.appearance);
    // The selector's start callback captures only the controller, not this view.
    sections_ = new SectionsSelectorWidget({deps_.network, deps_.brokers, [controller = &deps_.controller] {
                                                return controller->onApplicationStarted();
                                            }});
    root_->layout()->addWidget(sections_);
    loaded_ = true;
    // Listeners are notified after loaded_ is set, so they see the loaded state.
    deps_.controller.notify();
    emit accountLoaded();
}

}  // namespace zt
