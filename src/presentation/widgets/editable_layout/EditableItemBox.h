#pragma once

#include <QWidget>
#include <functional>

#include "models/user_context/EditableLayoutItem.h"

namespace zt {

class EditableLayoutController;
struct EditableLayoutSettings;

// Painted behind an item's view, over the view's whole rectangle.
using EditableItemDecoration = std::function<void(QPainter&, const QRectF&)>;

// The close button of an item's header bar: a bare close icon.
class EditableItemCloseButton : public QWidget {
    Q_OBJECT
public:
    EditableItemCloseButton(const EditableLayoutSettings& settings, QWidget* parent);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const EditableLayoutSettings& settings_;
};

// The header bar laid over an item's top edge in edit mode: a drag handle, then the close button.
class EditableItemHeader : public QWidget {
    Q_OBJECT
public:
    EditableItemHeader(const EditableLayoutSettings& settings, QWidget* parent);
    EditableItemCloseButton* closeButton() const { return close_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const EditableLayoutSettings& settings_;
    EditableItemCloseButton* close_;
};

// One item on the grid: its decoration, its view and, in edit mode, the header bar. In edit mode
// the view takes no pointer events; presses and moves over the box reach the grid.
class EditableItemBox : public QWidget {
    Q_OBJECT
public:
    EditableItemBox(EditableLayoutItemPtr item, QWidget* view, EditableItemDecoration decoration, bool editing,
                    const EditableLayoutSettings& settings, QWidget* parent);

    const EditableLayoutItemPtr& item() const { return item_; }
    QWidget* view() const { return view_; }
    // None outside edit mode.
    EditableItemHeader* header() const { return header_; }

signals:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    EditableLayoutItemPtr item_;
    QWidget* view_;
    EditableItemDecoration decoration_;
    EditableItemHeader* header_ = nullptr;
};

}  // namespace zt
