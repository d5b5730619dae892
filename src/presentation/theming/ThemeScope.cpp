/*
 * A scope stores a theme and optional localisations; apply changes them and broadcast sends the
 * appearance event to every descendant, then re-lays out, repaints and signals. followApplication
 * ties a scope to a controller so each application event rebuilds the global root theme and
 * applies it; lookups walk up the parent chain.
 */
#include "presentation/theming/ThemeScope.h"

#include "core/log/LogService.h"
#include "presentation/ports/AppControllerPort.h"
#include "presentation/ports/UserAppearancePort.h"
#include "presentation/theming/ThemeBuilder.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace zt {

QEvent::Type AppearanceChangeEvent::eventType() {
    // Registered once, so every event of this class carries the same type that receivers compare
    // against.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

ThemeScope::ThemeScope(AppThemePtr theme, const AppLocalizations* localizations, QWidget* parent)
    : QWidget(parent), theme_(std::move(theme)), localizations_(localizations) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void ThemeScope::setContent(QWidget* content) {
    if (content_ == content) return;
    if (content_) {
        layout()->removeWidget(content_);
        // Deleted later rather than at once, so it is freed when control returns to the event
        // loop.
        content_->deleteLater();
    }
    content_ = content;
    if (content_) layout()->addWidget(content_);
}

void ThemeScope::setTheme(AppThemePtr theme) { apply(std::move(theme), localizations_); }

void ThemeScope::setLocalizations(const AppLocalizations& localizations) { apply(theme_, &localizations); }

void ThemeScope::apply(AppThemePtr theme, const AppLocalizations* localizations) {
    theme_ = std::move(theme);
    localizations_ = localizations;
    broadcast();
}

void ThemeScope::broadcast() {
    // Views read the theme and texts when they paint and lay out; the event makes each of them
    // refresh what it keeps (palettes, size hints) and repaint.
    const QList<QWidget*> views = findChildren<QWidget*>();
    for (QWidget* view : views) {
        AppearanceChangeEvent event;
        QCoreApplication::sendEvent(view, &event);
        view->updateGeometry();
        view->update();
    }
    updateGeometry();
    update();
    emit appearanceChanged();
}

void ThemeScope::followApplication(AppControllerPort* controller, UserAppearancePort* user) {
    // Drops every connection from the previous controller to this scope, so only one controller
    // drives rebuilds.
    if (controller_) disconnect(controller_, nullptr, this, nullptr);
    controller_ = controller;
    user_ = user;
    if (controller_)
        connect(controller_, &AppControllerPort::applicationEvent, this, &ThemeScope::rebuildFromApplication);
    rebuildFromApplication();
}

void ThemeScope::rebuildFromApplication() {
    try {
        // Without both a controller and a user port nothing is rebuilt and the current theme
        // stays.
        if (!controller_ || !user_) return;
        ThemeBuilder::build(user_->colorScheme());
        ++rebuildCount_;
        apply(ThemeBuilder::root(), &AppLocalizations::forLocaleOrEnglish(controller_->locale()));
    } catch (const std::exception& error) {
        // Errors are logged, not passed on; one thrown by build leaves the theme unchanged and the
        // count not raised.
        LogService::error(error, QStringLiteral("Rebuilding the application theme"));
    }
}

ThemeScope* ThemeScope::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* scope = qobject_cast<ThemeScope*>(const_cast<QWidget*>(w))) return scope;
    return nullptr;
}

const AppLocalizations& appLocalizationsOf(const QWidget* widget) {
    for (ThemeScope* scope = ThemeScope::of(widget); scope; scope = ThemeScope::of(scope->parentWidget()))
        if (scope->localizations()) return *scope->localizations();
    return AppLocalizations::english();
}

}  // namespace zt
