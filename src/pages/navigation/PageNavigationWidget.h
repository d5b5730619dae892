#pragma once

#include <QPointer>

#include "presentation/theming/ThemedWidget.h"

namespace zt {

class NavigationButton;
class NavigationStackObserver;

// The breadcrumb bar: one button per page on the navigator's stack, first to current, each
// returning to its page. The buttons flow from left to right and wrap; 10 above the bar.
class PageNavigationWidget : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr int gap = 8;
    static constexpr int topSpace = 10;

    explicit PageNavigationWidget(NavigationStackObserver& observer, QWidget* parent = nullptr);

    QList<NavigationButton*> buttons() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;
    bool event(QEvent* event) override;

private:
    void rebuild();
    // Places the buttons for that width; the height they take.
    int arrange(int width, bool apply) const;

    QPointer<NavigationStackObserver> observer_;
    QList<QPointer<NavigationButton>> buttons_;
};

}  // namespace zt
