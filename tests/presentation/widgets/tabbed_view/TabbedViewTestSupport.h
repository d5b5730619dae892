/*
 * Shared helpers for the tabbed view tests. TabbedHost builds a controller from a string, one tab
 * per character, and supplies TabbedViewOptions. The callbacks in those options record each
 * selection, close, drag and content build, and answer close and drop questions from the host's
 * flags. The free functions find a tab widget by index and drive drags with QTest. dragOver
 * presses, crosses the drag distance and hovers; release and dragAndDrop finish the drag with a
 * button release.
 */
#pragma once

#include "presentation/theming/TabbedViewTheme.h"
#include "presentation/widgets/tabbed_view/ContentArea.h"
#include "presentation/widgets/tabbed_view/TabWidget.h"
#include "presentation/widgets/tabbed_view/TabbedView.h"
#include "presentation/widgets/tabbed_view/tabs_area/TabsArea.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <memory>

namespace zt::test {

// A host of one tabbed view: owns the controller, answers the view's questions and records what
// the view told it.
struct TabbedHost {
    std::unique_ptr<TabbedViewController> controller;
    // Every selection the view reported, in order, including repeats.
    std::vector<std::optional<int>> selections;
    std::vector<QString> closed;
    // The answers given to tabCloseInterceptor and onBeforeDropAccept; tests flip them between
    // actions.
    bool allowClose = true, acceptDrops = true;
    int dragsStarted = 0, dragsCompleted = 0, cornerPresses = 0, contentBuilds = 0;

    explicit TabbedHost(const QString& names, bool closable = false, bool withButton = false) {
        std::vector<TabDataPtr> tabs;
        for (QChar c : names) {
            TabDataOptions o;
            o.text = QString(c);
            o.closable = closable;
            if (withButton) o.buttons.push_back(TabButton{Icons::add, std::nullopt, [] {}, nullptr});
            tabs.push_back(TabData::make(std::move(o)));
        }
        controller = std::make_unique<TabbedViewController>(std::move(tabs));
    }

    // Every callback captures this, so the host must outlive any view built with these options.
    TabbedViewOptions options() {
        TabbedViewOptions o;
        o.contentBuilder = [this](QWidget*, int index) {
            ++contentBuilds;
            // Builds a label holding the tab's text, so tests can read which tab's content is
            // shown.
            auto* label = new QLabel(controller->tabs()[size_t(index)]->text);
            label->setWordWrap(true);
            return label;
        };
        o.onTabSelection = [this](std::optional<int> index) { selections.push_back(index); };
        o.tabCloseInterceptor = [this](int) { return allowClose; };
        o.onTabClose = [this](int, const TabDataPtr& tab) { closed.push_back(tab->text); };
        o.tabsAreaButtonsBuilder = [this](QWidget*, int) {
            return std::vector<TabButton>{TabButton{Icons::add, std::nullopt, [this] { ++cornerPresses; }, nullptr}};
        };
        o.draggableConfigBuilder = [this](TabbedViewController&, int, const TabDataPtr&) {
            // Counts each drag start and each completion; a drag cancelled with Escape adds
            // nothing to dragsCompleted.
            return DraggableConfig{nullptr, [this] { ++dragsStarted; }, [this] { ++dragsCompleted; }};
        };
        o.onBeforeDropAccept = [this](const DraggableData&, TabbedViewController&, int) { return acceptDrops; };
        return o;
    }

    QString order() const {
        QString s;
        for (const TabDataPtr& t : controller->tabs()) s += t->text;
        return s;
    }
    QString selected() const {
        auto i = controller->selectedIndex();
        // Returns "-" both for no selection and for a stored index outside the tabs, such as -1
        // after rebuild({}, -1).
        return i && *i >= 0 && *i < controller->length() ? controller->tabs()[size_t(*i)]->text : QString("-");
    }
};

inline TabWidget* tabOf(TabbedView& view, int index) { return view.tabsArea()->tabAt(index); }

// Presses on the tab, moves past the drag distance, then over the target, and stops there.
inline void dragOver(TabWidget* from, QWidget* target, QPoint at = {}) {
    const QPoint start = from->rect().center();
    QTest::mousePress(from, Qt::LeftButton, {}, start);
    // One pixel past the drag distance, so the drag starts.
    QTest::mouseMove(from, start + QPoint(QApplication::startDragDistance() + 1, 0));
    // A null point means the target's centre.
    const QPoint p = at.isNull() ? target->rect().center() : at;
    QTest::mouseMove(target, p);
    QTest::mouseMove(target, p);
}

// Releases the button at the centre of the widget, where the pointer was last moved.
inline void release(QWidget* over) { QTest::mouseRelease(over, Qt::LeftButton, {}, over->rect().center()); }

// Drags the tab onto the target and drops it where the pointer was last moved.
inline void dragAndDrop(TabWidget* from, QWidget* target) {
    const QPoint p = target->rect().center();
    // The global point is computed before the drag begins.
    const QPoint global = target->mapToGlobal(p);
    QWidget* window = target->window();
    dragOver(from, target, p);
    // The release goes to the top-level window, at the same screen point the pointer last reached
    // over the target.
    QTest::mouseRelease(window, Qt::LeftButton, {}, window->mapFromGlobal(global));
}

}  // namespace zt::test
