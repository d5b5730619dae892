#pragma once

#include <QMetaType>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "pages/home/AppMenu.h"
#include "presentation/theming/ThemeColor.h"
#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"

class QHBoxLayout;

namespace zt {

class AppControllerPort;
class ChartingSectionContext;
class DialogHostPort;
class FeaturesTourService;
class MetricsCache;
class SectionsController;
class UserAppearancePort;
class UserContext;
struct DockingLayoutContext;

// An entry of the layouts menu, told apart by its role, never by its text.
struct LayoutChoice {
    enum class Role { save, reset, divider, layout };
    Role role = Role::divider;
    QString name;  // the saved layout's name
};

// The workspace's toolbar: the account menu at the left; at the right the language, the dark or
// light theme, the colour scheme, the saved docking layouts of the charting section and help.
// Each choice changes the stored user context in memory and rebuilds the application; the row
// is rebuilt on every application event, so it always shows the stored state.
class AppToolbar : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr const char* feedbackPath = "/feedback/";

    struct Dependencies {
        AppControllerPort& controller;
        UserAppearancePort& appearance;
        DialogHostPort& dialogs;
        std::function<UserContext&()> userContext;
        SectionsController& sections;
        MetricsCache* metrics = nullptr;
        FeaturesTourService* tour = nullptr;
        // The vendor's web site; none while the setting is unset.
        std::function<std::optional<QUrl>()> vendorSite;
        std::function<bool(const QUrl&)> openUrl;  // none: the system browser
        AppMenu::Dependencies menu;
    };

    explicit AppToolbar(Dependencies dependencies, QWidget* parent = nullptr);

    AppMenu* appMenu() const { return menu_; }
    QWidget* appMenuTarget() const { return menuTarget_; }
    ClickableItem* languageItem() const { return language_; }
    ClickableItem* themeItem() const { return theme_; }
    ClickableItem* colorSchemeItem() const { return colorScheme_; }
    ClickableItem* layoutsItem() const { return layouts_; }
    ClickableItem* helpItem() const { return help_; }
    // The colour the colour-scheme box shows.
    QColor colorSchemeBoxColor() const;

    // The toolbar's actions, as its entries run them.
    QCoro::Task<void> selectDockingLayout(LayoutChoice choice);
    QCoro::Task<void> deleteDockingLayout(std::shared_ptr<DockingLayoutContext> layout);
    void rebuild();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<ChartingSectionContext> chartingSection() const;
    QCoro::Task<void> onSaveDockingLayout();
    void onResetDockingLayout();
    void onSelectColorScheme(const Color& color);
    void onSelectLanguage(const QString& locale);
    void showFeedbackDialog();
    ClickableItem* buildLanguageItem();
    ClickableItem* buildThemeItem();
    ClickableItem* buildColorSchemeItem();
    ClickableItem* buildLayoutsItem();
    ClickableItem* buildHelpItem();

    Dependencies deps_;
    QHBoxLayout* row_;
    AppMenu* menu_;
    QWidget* menuTarget_;
    QList<QWidget*> built_;
    QPointer<ClickableItem> language_;
    QPointer<ClickableItem> theme_;
    QPointer<ClickableItem> colorScheme_;
    QPointer<ClickableItem> layouts_;
    QPointer<ClickableItem> help_;
};

}  // namespace zt

Q_DECLARE_METATYPE(zt::LayoutChoice)
