/*
 * Shows the observer's pages as a wrapping row of breadcrumb buttons. Each stack change rebuilds
 * all the buttons and marks the last one current. arrange() places them, and the same pass, run
 * without placing, gives the height for a width, the size hint and the minimum size, so the
 * reported sizes match the placement.
 */
#include "pages/navigation/PageNavigationWidget.h"

#include <QEvent>

#include "pages/navigation/NavigationButton.h"
#include "pages/navigation/NavigationStackObserver.h"

namespace zt {

PageNavigationWidget::PageNavigationWidget(NavigationStackObserver& observer, QWidget* parent)
    : ThemedWidget(parent), observer_(&observer) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    connect(&observer, &NavigationStackObserver::changed, this, &PageNavigationWidget::rebuild);
    rebuild();
}

QList<NavigationButton*> PageNavigationWidget::buttons() const {
    QList<NavigationButton*> list;
    for (const auto& button : buttons_)
        if (button) list << button.data();
    return list;
}

void PageNavigationWidget::rebuild() {
    for (const auto& button : buttons_) {
        if (!button) continue;
        button->hide();
        button->deleteLater();  // a press of it may be what changed the stack
    }
    buttons_.clear();
    if (!observer_) return;
    const auto& routes = observer_->routes();
    for (int i = 0; i < routes.size(); ++i) {
        QPointer<QWidget> route = routes[i].route;
        // Guarded copies: a press after the observer or the page is gone does nothing.
        QPointer<NavigationStackObserver> observer = observer_;
        auto* button = new NavigationButton(
            [observer, route] {
                if (observer && route) observer->popTo(route);
            },
            routes[i].name, i == routes.size() - 1, this);
        button->show();
        buttons_ << button;
    }
    updateGeometry();
    arrange(width(), true);
}

int PageNavigationWidget::arrange(int width, bool apply) const {
    int x = 0;
    int y = topSpace;
    int lineHeight = 0;
    for (const auto& button : buttons_) {
        if (!button) continue;
        const QSize size = button->sizeHint();
        // Wrap when the next button would pass the edge, but never on an empty line, so a button
        // wider than the bar still gets a line of its own. At width 100 with 40-wide buttons:
        // 8..48, then 56..96, then 96+8+40 = 144 > 100 wraps the third.
        if (x > 0 && x + gap + size.width() > width) {
            x = 0;
            y += lineHeight;
            lineHeight = 0;
        }
        x += gap;
        if (apply) button->setGeometry(x, y, size.width(), size.height());
        x += size.width();
        lineHeight = std::max(lineHeight, size.height());
    }
    // With no buttons this is just topSpace, 10.
    return y + lineHeight;
}

int PageNavigationWidget::heightForWidth(int width) const { return arrange(width, false); }

QSize PageNavigationWidget::sizeHint() const {
    int width = 0;
    for (const auto& button : buttons_)
        if (button) width += gap + button->sizeHint().width();
    // The natural width lays everything out on one line; it is at least 1 so an empty bar still
    // arranges at a positive width.
    return {width, arrange(std::max(width, 1), false)};
}

// Width 0 lets the bar shrink to any width; it then wraps and grows taller instead.
QSize PageNavigationWidget::minimumSizeHint() const { return {0, heightForWidth(std::max(this->width(), 1))}; }

void PageNavigationWidget::resizeEvent(QResizeEvent*) { arrange(width(), true); }

bool PageNavigationWidget::event(QEvent* event) {
    // A button growing or shrinking re-flows the bar.
    if (event->type() == QEvent::LayoutRequest) {
        arrange(width(), true);
        updateGeometry();
    }
    return ThemedWidget::event(event);
}

}  // namespace zt
