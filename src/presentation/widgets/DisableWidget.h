#pragma once

#include <QWidget>

namespace zt {

// Makes its child unavailable: while disabled the child takes no pointer or keyboard input (nor
// focus) and shows at a fifth of its opacity; otherwise it is shown and used unchanged.
class DisableWidget : public QWidget {
    Q_OBJECT
public:
    DisableWidget(bool disabled, QWidget* child, QWidget* parent = nullptr);

    bool isDisabled() const { return disabled_; }
    void setDisabled(bool disabled);
    QWidget* child() const { return child_; }

private:
    bool disabled_ = false;
    QWidget* child_;
};

}  // namespace zt
