#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

namespace zt {

// Holds a view at the size it asks for and reports each change of that size: the view's size
// hint within its own minimum and maximum (a fixed size wins).
class MeasureSize : public QWidget {
    Q_OBJECT
public:
    MeasureSize(QWidget* child, std::function<void(QSizeF)> onChange, QWidget* parent = nullptr);

    QWidget* child() const { return child_; }
    // The size the child asks for now.
    QSizeF measure() const;
    // The size last seen.
    QSizeF lastSize() const { return last_; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> child_;
    std::function<void(QSizeF)> onChange_;
    QSizeF last_;
};

}  // namespace zt
