#pragma once

#include "core/enums/EnumInfo.h"
#include "presentation/theming/LocalizedText.h"
#include "presentation/theming/TextStyle.h"
#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/Icons.h"
#include "presentation/widgets/clickable_item/ClickableItemGroups.h"
#include "presentation/widgets/clickable_item/DropdownMenu.h"

#include <QPointer>
#include <QVariantAnimation>
#include <functional>
#include <memory>
#include <optional>

namespace zt {

class ThemedTooltip;
class DropdownMenuPopup;
struct BorderRadius;

// light and button look and act alike; dropdown opens a menu on a tap; add is framed by a
// dotted border.
ZT_ENUM(ClickableItemType, light, button, dropdown, add)

// Content painted in place of the label, in the hover-blended text colour.
struct ContentPainter {
    QSizeF size;
    std::function<void(QPainter&, const QRectF&, const QColor&)> paint;
};

struct ClickableItemOptions {
    LocalizedText text;
    QWidget* content = nullptr;
    std::optional<ContentPainter> contentBuilder;
    int height = 22;
    double gap = 2;
    QString leftSvgIcon;
    IconData leftIcon;
    IconData rightIcon;
    std::optional<double> iconSize;
    ClickableItemType type = ClickableItemType::light;
    std::optional<TextStyle> textStyle;
    std::optional<TextStyle> hoverTextStyle;
    bool expand = false;
    std::optional<Color> backgroundColor;
    std::optional<Color> backgroundColorHover;
    std::vector<DropdownMenuItem> dropdownItems;
    std::optional<double> dropdownWidth;
    IconData dropdownIcon;
    std::optional<QPointF> dropdownOffset;
    std::optional<QMarginsF> dropdownMenuPadding;
    std::optional<QColor> dropdownMenuOverlayColor;
    std::optional<double> dropdownMenuHeight;
    std::optional<LocalizedText> tooltip;
    std::shared_ptr<ClickableItemGroup> group;
    std::shared_ptr<ClickableItemToggleGroup> toggleGroup;
    std::function<void(QPointF globalPosition)> onTap;
    std::function<void(const QVariant& value)> onDropdownItemSelected;
    double paddingh = 0;
    double paddingv = 2;
};

// The application's button: a text or icon button, a label with a hover look, a member of a
// joined strip or of a toggle set, or a dropdown opener.
class ClickableItem : public ThemedWidget {
    Q_OBJECT
public:
    explicit ClickableItem(ClickableItemOptions options, QWidget* parent = nullptr);
    ~ClickableItem() override;

    const ClickableItemOptions& options() const { return options_; }
    QString text() const { return options_.text.resolve(this); }
    // Hides the label when room runs short (the icons stay, the label becomes the tooltip) or
    // shows it again. Shown at first.
    void setTextShown(bool shown);
    bool isTextShown() const { return textShown_; }
    // The size with the label shown, whichever way it is now.
    QSize fullSizeHint() const;

    // Hover fraction t in 0..1, driven by a 140 ms animation of 0..30 steps.
    double hoverFraction() const;
    bool isHovered() const { return hoverFraction() > 0; }
    bool isToggled() const;
    QVariantAnimation* hoverAnimation() { return &animation_; }
    static constexpr int hoverAnimationMs = 140;
    static constexpr int hoverSteps = 30;

    // The style the label is drawn in now, and the colours of the background.
    TextStyle currentTextStyle() const;
    QColor currentBackground() const;
    BorderRadius currentCorners() const;
    double horizontalPadding() const;

    // The rectangles of the parts, in the item's coordinates (empty when absent).
    QRectF rightIconRect() const;
    QRectF dropdownButtonRect() const;
    QRectF contentRect() const;

    ThemedTooltip* tooltip() const { return tooltip_; }
    DropdownMenuPopup* openDropdown();
    DropdownMenuPopup* dropdownMenu() const { return menu_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void appearanceChanged() override;

private:
    struct Part {
        enum Kind { leftIcon, svgIcon, content, dropdown, filler, rightIcon } kind;
        double width;
    };
    std::vector<Part> parts() const { return parts(textShown_); }
    std::vector<Part> parts(bool withText) const;
    QSize sizeHintOf(bool withText) const;
    QString shownText() const { return textShown_ ? text() : QString(); }
    ThemedTooltip* makeTooltip(LocalizedText message);
    std::vector<std::pair<Part, QRectF>> layoutParts() const;
    double iconSize() const;
    void runAnimation(QAbstractAnimation::Direction direction);
    void placeContent();

    ClickableItemOptions options_;
    QVariantAnimation animation_;
    ThemedTooltip* tooltip_ = nullptr;
    QPointer<DropdownMenuPopup> menu_;
    class SvgIcon* svg_ = nullptr;
    bool textShown_ = true;
};

}  // namespace zt
