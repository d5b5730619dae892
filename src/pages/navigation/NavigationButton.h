#pragma once

#include <QVariantAnimation>
#include <functional>
#include <optional>

#include "presentation/theming/LocalizedText.h"
#include "presentation/theming/ThemedWidget.h"

namespace zt {

// One breadcrumb button: a back arrow, and the page's label while it is the current page or the
// pointer is over it. Its width follows the label over 200 ms.
class NavigationButton : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr int animationMs = 200;
    static constexpr int padding = 8;

    NavigationButton(std::function<void()> onPressed, std::optional<QString> routeName, bool isCurrent,
                     QWidget* parent = nullptr);

    // The label of a route name: "Home", "Account", "Reset password", "Register", "Profile";
    // "***" for any other name or none.
    static LocalizedText routeTranslation(const std::optional<QString>& routeName);

    bool isCurrent() const { return current_; }
    bool isHovering() const { return hovering_; }
    bool showsLabel() const { return current_ || hovering_; }
    QString label() const;
    // The width the button goes to, and the rectangle the label is drawn in.
    int targetWidth() const;
    QRectF labelRect() const;
    void finishAnimation();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void appearanceChanged() override;

private:
    void animateTo(int width);

    std::function<void()> onPressed_;
    std::optional<QString> routeName_;
    bool current_;
    bool hovering_ = false;
    QVariantAnimation animation_;
    int width_ = 0;
};

}  // namespace zt
