#pragma once

#include "presentation/theming/ThemedWidget.h"

#include <QImage>
#include <QPointer>
#include <functional>
#include <qcoro/qcorotask.h>

namespace zt {

class AvatarSourcePort;
class ExtendedProgressIndicator;

// The user's picture in a bordered square. The picture is fetched when the avatar is shown and
// again on every avatarChanged notice; the last picture is kept and painted until a new one
// arrives. Without a picture (none, or the fetch failed) the default silhouette shows.
class Avatar : public ThemedWidget {
    Q_OBJECT
public:
    Avatar(AvatarSourcePort* source, double size, double padding, std::function<void()> onTap = {},
           QWidget* parent = nullptr);

    bool isLoading() const { return loading_; }
    bool hasPicture() const { return !picture_.isNull(); }
    const QImage& picture() const { return picture_; }
    int fetchCount() const { return fetchCount_; }
    // Starts a new fetch; an older fetch that ends later is ignored.
    void refresh();

    QSize sizeHint() const override;

signals:
    void pictureChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> fetch(int generation);
    int pictureSide() const;

    QPointer<AvatarSourcePort> source_;
    double size_;
    double padding_;
    std::function<void()> onTap_;
    QImage picture_;
    bool loading_ = false;
    bool requestedOnce_ = false;
    int generation_ = 0;
    int fetchCount_ = 0;
    ExtendedProgressIndicator* spinner_;
};

}  // namespace zt
