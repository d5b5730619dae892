/*
 * Shows a user's picture fetched from an AvatarSourcePort inside a bordered rounded square, with a
 * spinner while the first picture loads. Each refresh bumps a generation counter and starts the
 * fetch coroutine with it, and only the fetch whose generation is still current may store its
 * image. The same refresh runs on the first show and on every avatarChanged signal. paintEvent
 * reads picture_ and loading_ to choose between the picture, an empty box under the spinner, or
 * the default silhouette.
 */
#include "presentation/widgets/Avatar.h"

#include "core/log/LogService.h"
#include "presentation/ports/AvatarSourcePort.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/widgets/ExtendedProgressIndicator.h"
#include "presentation/widgets/SvgIcon.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace zt {

Avatar::Avatar(AvatarSourcePort* source, double size, double padding, std::function<void()> onTap, QWidget* parent)
    : ThemedWidget(parent), source_(source), size_(size), padding_(padding), onTap_(std::move(onTap)),
      spinner_(new ExtendedProgressIndicator(size, this)) {
    // The size is fixed to the rounded-up side, so a fractional size such as 40.5 gives a 41 by 41
    // widget.
    setFixedSize(sizeHint());
    spinner_->hide();
    if (source_) connect(source_, &AvatarSourcePort::avatarChanged, this, &Avatar::refresh);
    if (onTap_) setCursor(Qt::PointingHandCursor);
}

QSize Avatar::sizeHint() const {
    const int s = static_cast<int>(std::ceil(size_));
    return {s, s};
}

// Side of the picture inside the padding, truncated: size 40 with padding 4 gives 32.
int Avatar::pictureSide() const { return static_cast<int>(size_ - 2 * padding_); }

void Avatar::showEvent(QShowEvent* event) {
    ThemedWidget::showEvent(event);
    // Only the first show fetches; later updates come through avatarChanged.
    if (!requestedOnce_) refresh();
}

void Avatar::refresh() {
    requestedOnce_ = true;
    fetch(++generation_);
}

QCoro::Task<> Avatar::fetch(int generation) {
    // Both guards are checked after the await, because the widget or the source may be destroyed
    // while the download is pending.
    QPointer<Avatar> self(this);
    QPointer<AvatarSourcePort> source = source_;
    loading_ = true;
    ++fetchCount_;
    // The spinner appears only when there is no earlier picture, so a kept picture is not covered
    // while it is refetched.
    spinner_->setVisible(picture_.isNull());
    update();
    QImage image;
    try {
        if (source) image = co_await source->downloadAvatar(pictureSide(), pictureSide());
    } catch (...) {
        // Any failure shows the default picture; nothing is reported.
        image = QImage();
    }
    // A fetch that was superseded by a later refresh returns here and changes nothing, leaving
    // loading_ to the newer fetch.
    if (!self || generation != generation_) co_return;
    picture_ = image;
    loading_ = false;
    spinner_->hide();
    update();
    emit pictureChanged();
}

void Avatar::resizeEvent(QResizeEvent* event) {
    ThemedWidget::resizeEvent(event);
    // The spinner is capped at the avatar's size even when the widget is stretched larger.
    const double side = std::min({size_, static_cast<double>(width()), static_cast<double>(height())});
    spinner_->setIndicatorSize(side);
    spinner_->setGeometry(rect());
}

void Avatar::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the widget, for example after dragging away, does not count as a tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) {
        event->accept();
        onTap_();
        return;
    }
    ThemedWidget::mouseReleaseEvent(event);
}

void Avatar::paintEvent(QPaintEvent*) {
    const PanelThemeData& level1 = ApplicationTheme::panelOf(this, PanelThemeLevel::level1);
    const QColor accent = ApplicationTheme::panelOf(this, PanelThemeLevel::accent).qbackground();
    const double radius = *ApplicationTheme::of(this).prebuiltRadius();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Insetting by 1 keeps the 2-pixel border stroke fully inside the widget.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(accent, 2));
    painter.setBrush(level1.qbackground());
    painter.drawRoundedRect(box, radius, radius);
    // While the first picture loads, only the empty box is painted, under the spinner.
    if (loading_ && picture_.isNull()) return;
    const QRectF inner = QRectF(rect()).adjusted(padding_, padding_, -padding_, -padding_);
    if (!picture_.isNull()) {
        QPainterPath clip;
        clip.addRoundedRect(inner, radius, radius);
        painter.setClipPath(clip);
        painter.drawImage(inner, picture_);
        return;
    }
    // The silhouette is rendered at the full avatar size, centred, and clipped to the padded area.
    const QImage fallback = SvgIcon::render(QStringLiteral("images/avatar.svg"), QSizeF(size_, size_), accent,
                                            devicePixelRatioF());
    painter.setClipRect(inner);
    painter.drawImage(QPointF((width() - size_) / 2, (height() - size_) / 2), fallback);
}

}  // namespace zt
