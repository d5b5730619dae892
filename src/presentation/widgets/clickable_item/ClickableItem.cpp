/*
 * Implements the application's button: from its options it builds a row of parts (left icon, SVG
 * icon, label or content, dropdown arrow, filler, right icon), paints a background and those
 * parts, and animates hover with a QVariantAnimation whose integer value 0..hoverSteps becomes the
 * hover fraction that blends colours. parts() measures the widths and layoutParts() turns them
 * into rectangles; sizeHintOf, placeContent, paintEvent and the rectangle getters all read that
 * one layout, so they agree with each other. Membership in a group or toggle group, joined in the
 * constructor, decides the corner shape and the toggled look. A left tap either opens a
 * DropdownMenuPopup or sets the toggle index and then calls onTap.
 */
#include "presentation/widgets/clickable_item/ClickableItem.h"

#include <algorithm>

#include "core/log/LogService.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/widgets/SvgIcon.h"
#include "presentation/widgets/ThemedTooltip.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace zt {

namespace {
// The dropdown arrow always takes this width and paint size, whatever iconSize() returns.
constexpr double dropdownIconSize = 16;

// Linear blend through the theme's Color type: t = 0 gives a, t = 1 gives b, and 0.5 gives the
// midpoint.
QColor blend(const QColor& a, const QColor& b, double t) {
    return toQColor(lerpColor(Color::fromQColor(a), Color::fromQColor(b), t));
}
}  // namespace

ClickableItem::ClickableItem(ClickableItemOptions options, QWidget* parent)
    : ThemedWidget(parent), options_(std::move(options)) {
    // Hover attribute and mouse tracking make enter, move and leave events arrive, and those drive
    // the hover animation.
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setSizePolicy(options_.expand ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);

    // Integer steps 0..hoverSteps over hoverAnimationMs. Setting the current time to 0 makes
    // currentValue start at 0, so hoverFraction is 0 before any hover. Every value change
    // repaints.
    animation_.setStartValue(0);
    animation_.setEndValue(hoverSteps);
    animation_.setDuration(hoverAnimationMs);
    animation_.setCurrentTime(0);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this] { update(); });

    // Joining appends, so an item's index in the group is its construction order, and
    // currentCorners depends on that index.
    if (options_.group) options_.group->items.emplace_back(this);
    if (options_.toggleGroup) {
        options_.toggleGroup->items.emplace_back(this);
        // isToggled is computed on demand, so a change of the toggled member only needs a repaint.
        connect(options_.toggleGroup.get(), &ClickableItemToggleGroup::changed, this, [this] { update(); });
    }
    if (options_.content) {
        // The content becomes a child that ignores the mouse, so taps on it fall through to this
        // item's release handler.
        options_.content->setParent(this);
        options_.content->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (!options_.leftSvgIcon.isEmpty()) {
        svg_ = new SvgIcon(options_.leftSvgIcon, {}, this);
        svg_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (options_.tooltip) tooltip_ = makeTooltip(*options_.tooltip);
    // Positions the content and SVG children now; resizeEvent and appearanceChanged place them
    // again once the size or theme changes.
    placeContent();
}

ThemedTooltip* ClickableItem::makeTooltip(LocalizedText message) {
    // The look is read from the target's accent panel each time the lambda runs, so it follows
    // theme changes.
    return new ThemedTooltip(this, std::move(message), [](const QWidget* target) {
        const PanelThemeData& accent = ApplicationTheme::panelOf(target, PanelThemeLevel::accent);
        return TooltipLook{accent.qbackground(), *ApplicationTheme::of(target).prebuiltRadius(), 5, accent.normal, 2000,
                           false};
    });
}

void ClickableItem::setTextShown(bool shown) {
    if (shown == textShown_) return;
    textShown_ = shown;
    // A hidden label is told by the tooltip, unless the item has a tooltip of its own.
    if (!options_.tooltip) {
        // Deletes any tooltip made earlier for the label, so at most one exists at a time.
        if (tooltip_) {
            tooltip_->hide();
            delete tooltip_;
            tooltip_ = nullptr;
        }
        if (!shown) tooltip_ = makeTooltip(options_.text);
    }
    // sizeHint depends on textShown_, so the layout is told to ask again.
    updateGeometry();
    placeContent();
    update();
}

ClickableItem::~ClickableItem() {
    // The toggle group is shared and may outlive this item, so its changed signal is cut off from
    // this item.
    if (options_.toggleGroup) disconnect(options_.toggleGroup.get(), nullptr, this, nullptr);
}

// For example, an animation value of 15 gives 15 / 30 = 0.5.
double ClickableItem::hoverFraction() const { return animation_.currentValue().toInt() / double(hoverSteps); }

bool ClickableItem::isToggled() const {
    if (!options_.toggleGroup) return false;
    const int index = options_.toggleGroup->indexOf(this);
    // toggleIndex starts at 0, so a group's first member is toggled from the start. An item not
    // found (-1) is never toggled, even when the index is set to -1.
    return index >= 0 && index == options_.toggleGroup->toggleIndex();
}

TextStyle ClickableItem::currentTextStyle() const {
    const PanelThemeData& level2 = ApplicationTheme::panelOf(this, PanelThemeLevel::level2);
    // The style switches, without blending, once hover passes halfway (a value above 15 of 30). A
    // toggled item always takes the hover style.
    if (hoverFraction() > 0.5 || isToggled()) return options_.hoverTextStyle.value_or(level2.hover.normal());
    return options_.textStyle.value_or(level2.normal);
}

QColor ClickableItem::currentBackground() const {
    // The toggled look takes the accent background at once, with no blend. Otherwise the
    // background is blended by hover fraction, so a fraction of 0.5 gives the midpoint of the two
    // colours.
    if (isToggled()) return ApplicationTheme::panelOf(this, PanelThemeLevel::accent).qbackground();
    const PanelThemeData& level2 = ApplicationTheme::panelOf(this, PanelThemeLevel::level2);
    const Color from = options_.backgroundColor.value_or(level2.backgroundColor);
    const Color to = options_.backgroundColorHover.value_or(level2.hover.color());
    return toQColor(lerpColor(from, to, hoverFraction()));
}

BorderRadius ClickableItem::currentCorners() const {
    const BorderRadius all = *ApplicationTheme::of(this).prebuiltBorderRadius();
    // Full rounding applies when the item has no group, is toggled, or is at any hover step above
    // 0. Otherwise the first member keeps its left corners, the last keeps its right corners, and
    // middle members are square, so the strip looks like one box.
    if (!options_.group || isToggled() || animation_.currentValue().toInt() != 0) return all;
    const auto& items = options_.group->items;
    const int index = options_.group->indexOf(this);
    if (index < 0) return all;
    if (index == 0) return {all.topLeft, 0, 0, all.bottomLeft};
    if (index == static_cast<int>(items.size()) - 1) return {0, all.topRight, all.bottomRight, 0};
    return {0, 0, 0, 0};
}

double ClickableItem::horizontalPadding() const {
    // With a label shown, the padding is at least 5, so paddingh 0 becomes 5. An icon-only item
    // keeps paddingh as set.
    return shownText().isEmpty() ? options_.paddingh : std::max(options_.paddingh, 5.0);
}

double ClickableItem::iconSize() const {
    // Order of precedence: the option, then the nearest panel's icon size, then the theme's icon
    // style, then 16.
    if (options_.iconSize) return *options_.iconSize;
    if (const PanelThemeData* panel = ApplicationTheme::nearestPanel(this); panel && panel->iconTheme.size)
        return *panel->iconTheme.size;
    const IconStyle& style = ApplicationTheme::themeOf(this)->iconStyle;
    return style.size.value_or(16);
}

// Parts come in a fixed order. Only one content part is made: the builder's width, else the
// child's hinted width, else the measured label. The label counts only when withText is set, so a
// hidden label shrinks the row to its icons. The filler has width 0 here; layoutParts gives it the
// spare room.
std::vector<ClickableItem::Part> ClickableItem::parts(bool withText) const {
    std::vector<Part> out;
    const double icon = iconSize();
    if (!options_.leftIcon.isNull()) out.push_back({Part::leftIcon, icon});
    if (!options_.leftSvgIcon.isEmpty()) out.push_back({Part::svgIcon, icon});
    if (options_.contentBuilder) {
        out.push_back({Part::content, options_.contentBuilder->size.width()});
    } else if (options_.content) {
        out.push_back({Part::content, static_cast<double>(options_.content->sizeHint().width())});
    } else if (withText && !text().isEmpty()) {
        // Measured in the font the painter will use: a style without a family takes the view's.
        out.push_back({Part::content,
                       QFontMetricsF(currentTextStyle().font().resolve(font())).horizontalAdvance(text())});
    }
    if (options_.type == ClickableItemType::dropdown) out.push_back({Part::dropdown, dropdownIconSize});
    if (options_.expand) out.push_back({Part::filler, 0});
    if (!options_.rightIcon.isNull()) out.push_back({Part::rightIcon, icon});
    return out;
}

std::vector<std::pair<ClickableItem::Part, QRectF>> ClickableItem::layoutParts() const {
    const auto list = parts();
    const double gap = options_.gap;
    double row = gap;
    // The row is one leading gap plus each part's width and trailing gap. For parts of 16 and 40
    // with gap 2: 2 + 18 + 42 = 62.
    for (const auto& p : list) row += p.width + gap;
    const double padH = horizontalPadding();
    const double available = width() - 2 * padH;
    const double filler = options_.expand ? std::max(0.0, available - row) : 0;
    // Parts are centred in a row of minimum width.
    double x = padH + (options_.expand ? 0 : std::max(0.0, (available - row) / 2)) + gap;
    const double top = options_.paddingv;
    std::vector<std::pair<Part, QRectF>> out;
    for (const auto& p : list) {
        const double w = p.kind == Part::filler ? filler : p.width;
        out.push_back({p, QRectF(x, top, w, options_.height)});
        x += w + gap;
    }
    return out;
}

QRectF ClickableItem::rightIconRect() const {
    // Returns the first matching rectangle, or an empty one when the part is absent. An empty
    // rectangle contains no point, so callers' hit tests just fail.
    for (const auto& [part, rect] : layoutParts())
        if (part.kind == Part::rightIcon) return rect;
    return {};
}

QRectF ClickableItem::dropdownButtonRect() const {
    for (const auto& [part, rect] : layoutParts())
        if (part.kind == Part::dropdown) return rect;
    return {};
}

QRectF ClickableItem::contentRect() const {
    for (const auto& [part, rect] : layoutParts())
        if (part.kind == Part::content) return rect;
    return {};
}

QSize ClickableItem::sizeHint() const { return sizeHintOf(textShown_); }

// Measures as if the label were shown, so a caller can tell whether the label would fit again.
QSize ClickableItem::fullSizeHint() const { return sizeHintOf(true); }

QSize ClickableItem::sizeHintOf(bool withText) const {
    // The same row sum as layoutParts, plus padding on both sides, rounded up. The height is
    // height + 2 × paddingv, so the defaults give 22 + 4 = 26.
    double row = options_.gap;
    for (const auto& p : parts(withText)) row += p.width + options_.gap;
    const double padding = withText && !text().isEmpty() ? std::max(options_.paddingh, 5.0) : options_.paddingh;
    return {static_cast<int>(std::ceil(row + 2 * padding)),
            static_cast<int>(std::ceil(options_.height + 2 * options_.paddingv))};
}

void ClickableItem::placeContent() {
    for (const auto& [part, rect] : layoutParts()) {
        // A content widget is centred vertically by its own hinted height within the content
        // rectangle. It is left unplaced when a contentBuilder exists, because the builder takes
        // the content part.
        if (part.kind == Part::content && options_.content && !options_.contentBuilder) {
            const QSize hint = options_.content->sizeHint();
            options_.content->setGeometry(QRectF(rect.left(), rect.center().y() - hint.height() / 2.0, rect.width(),
                                                 hint.height())
                                              .toRect());
        }
        if (part.kind == Part::svgIcon && svg_) {
            // The SVG child is a square of the icon width, centred vertically in its rectangle.
            svg_->setGeometry(QRectF(rect.left(), rect.center().y() - part.width / 2, part.width, part.width).toRect());
        }
    }
}

void ClickableItem::resizeEvent(QResizeEvent* event) {
    ThemedWidget::resizeEvent(event);
    placeContent();
}

void ClickableItem::appearanceChanged() {
    // Icon size and text widths can change with the theme, so the children are placed again before
    // the base handling.
    placeContent();
    ThemedWidget::appearanceChanged();
}

void ClickableItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor background = currentBackground();
    const QRectF box = QRectF(rect());
    // The add type gets a faint fill at 10% alpha and a dashed outline. The outline is inset half
    // a pixel so the 1 px line falls on whole pixels.
    if (options_.type == ClickableItemType::add) {
        QColor fill = background;
        fill.setAlphaF(0.1f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(box, 6, 6);
        QPen pen(toQColor(ApplicationTheme::themeOf(this)->secondaryColor), 1);
        pen.setDashPattern({8, 4});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(background);
        painter.drawPath(roundedRectPath(box, currentCorners()));
    }

    const TextStyle style = currentTextStyle();
    const QColor foreground = style.qcolor();
    // The SVG is recoloured on each paint, so it follows hover and toggle like the painted icons.
    if (svg_) svg_->setColor(foreground);
    const double icon = iconSize();
    for (const auto& [part, rect] : layoutParts()) {
        switch (part.kind) {
            case Part::leftIcon: paintIcon(painter, options_.leftIcon, rect, icon, foreground); break;
            case Part::rightIcon: paintIcon(painter, options_.rightIcon, rect, icon, foreground); break;
            case Part::dropdown:
                paintIcon(painter, options_.dropdownIcon.isNull() ? Icons::keyboardArrowDown : options_.dropdownIcon,
                          rect, dropdownIconSize, foreground);
                break;
            case Part::content:
                if (options_.contentBuilder) {
                    const PanelThemeData& level2 = ApplicationTheme::panelOf(this, PanelThemeLevel::level2);
                    // Builder content is painted in the level2 text colour, blended toward its
                    // hover colour by the hover fraction. save and restore keep the builder's
                    // painter changes from leaking into later parts.
                    const QColor c = blend(level2.normal.qcolor(), level2.hover.normal().qcolor(), hoverFraction());
                    const QSizeF size = options_.contentBuilder->size;
                    painter.save();
                    options_.contentBuilder->paint(
                        painter, QRectF(rect.left(), rect.center().y() - size.height() / 2, size.width(), size.height()),
                        c);
                    painter.restore();
                } else if (!options_.content) {
                    // The label is drawn only when there is no content widget; shownText is empty
                    // while the label is hidden.
                    painter.setFont(style.font());
                    painter.setPen(foreground);
                    painter.drawText(rect, Qt::AlignCenter, shownText());
                }
                break;
            default: break;
        }
    }
}

void ClickableItem::runAnimation(QAbstractAnimation::Direction direction) {
    animation_.setDirection(direction);
    const int value = animation_.currentValue().toInt();
    // The animation is already at its end when a forward run has reached hoverSteps or a backward
    // run has reached 0.
    const bool atEnd = direction == QAbstractAnimation::Forward ? value >= hoverSteps : value <= 0;
    // A running animation only needs its direction flipped, and it reverses in place. Otherwise
    // start() would restart from the beginning of its direction, so the saved time is put back. A
    // leave halfway through a hover then fades back from halfway.
    if (animation_.state() != QAbstractAnimation::Running && !atEnd) {
        const int time = animation_.currentTime();
        animation_.start();
        // Continue from where the look is now, not from the animation's start.
        animation_.setCurrentTime(time);
    }
}

void ClickableItem::enterEvent(QEnterEvent* event) {
    runAnimation(QAbstractAnimation::Forward);
    ThemedWidget::enterEvent(event);
}

void ClickableItem::mouseMoveEvent(QMouseEvent* event) {
    // Calling this on every move costs little: runAnimation does nothing while the animation runs
    // or sits at its end.
    runAnimation(QAbstractAnimation::Forward);
    ThemedWidget::mouseMoveEvent(event);
}

void ClickableItem::leaveEvent(QEvent* event) {
    runAnimation(QAbstractAnimation::Backward);
    ThemedWidget::leaveEvent(event);
}

void ClickableItem::mousePressEvent(QMouseEvent* event) {
    // Primary and secondary presses end here; they do not reach enclosing views.
    event->accept();
}

void ClickableItem::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    const QPointF pos = event->position();
    // Only a left release inside the item counts, so dragging off the item before release cancels
    // the tap.
    if (event->button() != Qt::LeftButton || !rect().contains(pos.toPoint())) return;
    // The right icon takes its own taps and does nothing with them.
    if (rightIconRect().contains(pos)) return;
    // Exceptions from callbacks are logged here rather than thrown into Qt's event loop.
    try {
        if (options_.type == ClickableItemType::dropdown) {
            openDropdown();
            return;
        }
        // The toggle index is set before onTap, so onTap already sees the new toggled member.
        if (options_.toggleGroup) options_.toggleGroup->setToggleIndex(options_.toggleGroup->indexOf(this));
        if (options_.onTap) options_.onTap(event->globalPosition());
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("Clickable item tap"));
    }
}

DropdownMenuPopup* ClickableItem::openDropdown() {
    // Only one menu is open at a time. menu_ is a QPointer, so it reads null once an earlier popup
    // has been deleted.
    if (menu_) menu_->close();
    DropdownMenuSettings settings;
    // Defaults when not set: width 120, item height 22, padding 16 at left and right.
    settings.width = options_.dropdownWidth.value_or(120);
    settings.itemHeight = options_.dropdownMenuHeight.value_or(22);
    settings.itemPadding = options_.dropdownMenuPadding.value_or(QMarginsF(16, 0, 16, 0));
    settings.overlayColor = options_.dropdownMenuOverlayColor;
    menu_ = new DropdownMenuPopup(this, options_.dropdownItems, settings);
    connect(menu_, &DropdownMenuPopup::chosen, this, [this](const QVariant& value) {
        if (options_.onDropdownItemSelected) options_.onDropdownItemSelected(value);
    });
    const QPointF offset = options_.dropdownOffset.value_or(QPointF(-6, -10));
    const QRectF button = dropdownButtonRect();
    // The menu is anchored at the bottom-left of the dropdown button and shifted by the offset,
    // (-6, -10) by default.
    const QPoint anchor = mapToGlobal(QPointF(button.left(), button.bottom()).toPoint());
    QPoint position = anchor + offset.toPoint();
    // A menu that would pass the window's right edge (an item at the end of a toolbar) ends there.
    const int windowRight = window()->mapToGlobal(QPoint(window()->width(), 0)).x();
    // The popup fixes its size in its constructor, so width() here is final. For example, with the
    // window's right edge at 1000, a 150-wide menu and x = 900, the menu moves to x = 850, but
    // never below 0.
    if (position.x() + menu_->width() > windowRight) position.setX(std::max(0, windowRight - menu_->width()));
    menu_->move(position);
    menu_->show();
    return menu_;
}

}  // namespace zt
