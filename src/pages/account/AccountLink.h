/*
 * Declares the tappable account link. Its text is resolved through LocalizedText against the
 * widget each time it is read, so a change of appearance recomputes the size and repaints.
 */
#pragma once

#include <functional>

#include "presentation/theming/LocalizedText.h"
#include "presentation/theming/ThemedWidget.h"

namespace zt {

// An underlined text in the accent colour that runs its callback when tapped.
class AccountLink : public ThemedWidget {
    Q_OBJECT
public:
    AccountLink(LocalizedText text, std::function<void()> onTap, QWidget* parent = nullptr);

    QString text() const { return text_.resolve(this); }
    QSize sizeHint() const override;
    // The minimum size equals the full text's size, so a layout never clips the link.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // updateGeometry is needed because a new font or text changes sizeHint.
    void appearanceChanged() override { updateGeometry(); update(); }

private:
    QFont linkFont() const;

    LocalizedText text_;
    std::function<void()> onTap_;
};

}  // namespace zt
