#pragma once

#include <QObject>
#include <QString>

namespace zt {

// Holds the filter text of one column; the header's field edits it.
class ExtFilterTextController : public QObject {
    Q_OBJECT
public:
    QString text() const { return text_; }
    void setText(const QString& text) {
        if (text == text_) return;
        text_ = text;
        emit textChanged(text_);
    }

signals:
    void textChanged(const QString& text);

private:
    QString text_;
};

}  // namespace zt
