#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace zt {

// What the user should know while it lasts: a live stream lost, a poll failing, a relay out of
// reach. Each notice is raised under the key of its cause and cleared when the cause ends;
// raising a key again updates its text and makes it the newest. The status bar shows them.
class NoticeBoard final : public QObject {
    Q_OBJECT
public:
    struct Notice {
        QString key;
        QString text;
        bool operator==(const Notice&) const = default;
    };

    void raise(const QString& key, const QString& text);
    void clear(const QString& key);
    // Newest first.
    const QList<Notice>& notices() const { return notices_; }
    // The texts newest first, each once (several streams lost alike read as one notice).
    QStringList texts() const;

signals:
    void changed();

private:
    QList<Notice> notices_;
};

}  // namespace zt
