#pragma once

#include <QLayout>
#include <QList>

namespace zt {

// Lays its items out left to right at their size hints, starting a new run when the next item
// does not fit the width; runs and items are `gap` pixels apart. Its height follows its width.
class WrapLayout final : public QLayout {
public:
    WrapLayout(QWidget* parent, int gap);
    ~WrapLayout() override;

    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override;
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;

private:
    // The height the runs take in rect's width; places the items when apply is set.
    int place(const QRect& rect, bool apply) const;

    int gap_;
    QList<QLayoutItem*> items_;
};

}  // namespace zt
