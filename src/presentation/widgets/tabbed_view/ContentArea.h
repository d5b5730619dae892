#pragma once

#include <QPointer>
#include <QUuid>
#include <QWidget>

namespace zt {

class TabbedView;

// Holds the selected tab's content, made by the host's content builder and kept while the same
// tab (by its `key`) stays selected; empty with no selection.
class ContentArea : public QWidget {
public:
    explicit ContentArea(TabbedView* view);

    QWidget* content() const { return content_; }
    QUuid key() const { return key_; }
    void sync();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void place();

    TabbedView* view_;
    QPointer<QWidget> content_;
    QUuid key_;
};

}  // namespace zt
