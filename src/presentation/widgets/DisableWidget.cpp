#include "presentation/widgets/DisableWidget.h"

#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

namespace zt {

DisableWidget::DisableWidget(bool disabled, QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child_) layout->addWidget(child_);
    setDisabled(disabled);
}

void DisableWidget::setDisabled(bool disabled) {
    disabled_ = disabled;
    // A disabled subtree takes no keyboard focus, keys, shortcuts or text input either; a child
    // that its owner disabled itself stays disabled when the wrapper is enabled again.
    QWidget::setEnabled(!disabled);
    if (!child_) return;
    // Pointer events pass through the child to what lies behind it.
    child_->setAttribute(Qt::WA_TransparentForMouseEvents, disabled);
    if (disabled) {
        // Grey at 0.8 in destination-out mode leaves a fifth of the child's opacity.
        auto* effect = new QGraphicsOpacityEffect(child_);
        effect->setOpacity(0.2);
        child_->setGraphicsEffect(effect);
    } else {
        child_->setGraphicsEffect(nullptr);
    }
}

}  // namespace zt
