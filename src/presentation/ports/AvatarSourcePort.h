#pragma once

#include <QImage>
#include <QObject>
#include <qcoro/qcorotask.h>

namespace zt {

// What the avatar needs of the authentication service: the user's picture and the notice that
// it changed.
class AvatarSourcePort : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The picture at that size; a null image when the user has none. May raise.
    virtual QCoro::Task<QImage> downloadAvatar(int width, int height) = 0;

signals:
    // The authentication event of type avatarChanged.
    void avatarChanged();
};

}  // namespace zt
