/*
 * Measures where a tour target sits inside a root view and turns that box, grown by the padding,
 * into edges. The constructor leaves the offset not a number, so getRenderBox or setBox must run
 * before the getters mean anything. Until then, and for a target that is not laid out, each edge
 * is the padding alone around the origin. targetRectIn takes the same measure with no padding and
 * no stored state.
 */
#include "presentation/widgets/showcaseview/GetPosition.h"

#include <cmath>
#include <limits>

namespace zt {

namespace {
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A target counts as laid out only when both views exist, the target is visible, and it is the
// root or lies below it, which is the ancestry mapTo needs.
bool laidOut(const QWidget* target, const QWidget* root) {
    return target && root && target->isVisible() && (target == root || root->isAncestorOf(target));
}
}  // namespace

GetPosition::GetPosition(QWidget* target, QMarginsF padding, QWidget* root)
    : target_(target), padding_(padding), root_(root), offset_(nan, nan) {}

void GetPosition::getRenderBox() {
    if (!laidOut(target_, root_)) {
        setBox(QPointF(nan, nan), QSizeF());
        return;
    }
    setBox(QPointF(target_->mapTo(root_, QPoint(0, 0))), QSizeF(target_->size()));
}

void GetPosition::setBox(QPointF offset, QSizeF size) {
    offset_ = offset;
    size_ = size;
}

// Example: offset (10, 20), size 100×30 and padding 4 on each side give left 6, right 114, top 16,
// bottom 54, center 60 and height 38.
double GetPosition::getLeft() const { return std::isnan(offset_.x()) ? -padding_.left() : offset_.x() - padding_.left(); }

double GetPosition::getTop() const { return std::isnan(offset_.y()) ? -padding_.top() : offset_.y() - padding_.top(); }

double GetPosition::getRight() const {
    return std::isnan(offset_.x()) ? padding_.right() : offset_.x() + size_.width() + padding_.right();
}

double GetPosition::getBottom() const {
    return std::isnan(offset_.y()) ? padding_.bottom() : offset_.y() + size_.height() + padding_.bottom();
}

double GetPosition::getCenter() const { return (getLeft() + getRight()) / 2; }

double GetPosition::getHeight() const { return getBottom() - getTop(); }

QRectF targetRectIn(const QWidget* target, const QWidget* root) {
    if (!laidOut(target, root)) return {};
    return {QPointF(target->mapTo(root, QPoint(0, 0))), QSizeF(target->size())};
}

}  // namespace zt
