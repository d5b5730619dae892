#pragma once

#include <QLabel>
#include <map>
#include <set>

#include "presentation/PresentationFakes.h"
#include "presentation/widgets/docking/internal/widgets/DockingContainer.h"
#include "presentation/widgets/docking/layout/DockingController.h"
#include "presentation/widgets/docking/layout/DockingTestSupport.h"
#include "presentation/widgets/docking/theme/DockingTheme.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/theming/TabbedViewTheme.h"
#include "presentation/theming/ThemeManager.h"

namespace zt::test {

// The host of the docking views in tests: items by id with one panel handle each (the same
// handle whenever the id comes back), titles by id, and a label as each panel's widget.
class DockingFixtureHost : public LayoutParserMixin, public AreaBuilderMixin {
public:
    std::map<QString, DockingHandle> handles;
    std::map<QString, QString> titles;
    std::set<QString> invisible;
    int panelsMade = 0;

    DockingItemPtr buildDockingItem(const AreaValues& v, bool maximized) override {
        const QString id = v.id ? v.id->toString() : QString();
        DockingHandle& handle = handles[id];
        if (!handle) handle = std::make_shared<QString>(id);
        return DockingItem::create(handle, {.id = v.id, .name = titles.count(id) ? titles[id] : id, .isVisible = !invisible.count(id),
                                            .maximized = maximized, .flex = v.pane.flex, .size = v.pane.size, .min = v.pane.min,
                                            .max = v.pane.max});
    }
    DockingItemPtr item(const QString& id, PaneValues pane = {}) { return buildDockingItem({DockingId(id), pane}, false); }

    QWidget* makePanel(const DockingHandle& handle) {
        ++panelsMade;
        auto* label = new QLabel(*std::static_pointer_cast<QString>(handle));
        label->setObjectName(label->text());
        label->setAlignment(Qt::AlignCenter);
        label->setAutoFillBackground(false);
        return label;
    }
};

// A charting section in small: the controller, its container in a themed window, and the tree
// rebuilt from its text after every change, as the section does.
struct DockingFixture {
    explicit DockingFixture(bool dark = true, const AppLocalizations& texts = AppLocalizations::english()) : window(dark, texts) {}
    // Installs the tree (made with `host`, so its panels come back after each rebuild) and shows it.
    void show(DockingAreaPtr root, QSize size = QSize(800, 500)) {
        controller.buildFromRoot(std::move(root));
        controller.addListener([this] { controller.buildFromLayout(host, controller.stringify(host), host); });
        auto* panel = new PanelTheme(PanelThemeLevel::level1);
        docking = new DockingTheme(ThemeManager::getDockingThemeData());
        container = new DockingContainer;
        container->setPanelBuilder([this](const DockingHandle& handle) { return host.makePanel(handle); });
        container->setController(&controller);
        docking->setContent(container);
        auto* tabbed = new TabbedViewTheme(ThemeManager::getTabbedViewThemeData(window.scope));
        tabbed->setChild(docking);
        panel->setChild(tabbed);
        window.scope->setContent(panel);
        window.scope->resize(size);
        window.show();
        settle();
    }
    ~DockingFixture() {
        if (container) container->setController(nullptr);
    }

    // Lets the scheduled redraw and the deferred deletions run.
    void settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    DockingItemPtr item(const QString& id) const { return controller.findDockingItem(id); }
    DockingViewBase* viewOf(const QString& id) const {
        const DockingItemPtr found = item(id);
        if (!found) return nullptr;
        if (auto* view = container->viewOf(*found)) return view;
        const auto parent = found->parent();
        return parent ? container->viewOf(*parent) : nullptr;
    }
    QString text() const { return controller.stringify(host); }
    QString shape() const { return docking_test::shape(controller.root()); }

    DockingFixtureHost host;
    DockingController controller{docking_test::countingIds()};
    ScopedWindow window;
    DockingTheme* docking;
    QPointer<DockingContainer> container;
};

}  // namespace zt::test
