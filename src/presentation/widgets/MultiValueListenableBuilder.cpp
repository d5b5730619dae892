#include "presentation/widgets/MultiValueListenableBuilder.h"

#include <QVBoxLayout>

namespace zt {

void MultiValueListenableBuilder::setUp() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    rebuild();
}

void MultiValueListenableBuilder::rebuild() {
    QWidget* next = build_(this);
    if (content_) {
        // The change may come from inside the old view (a tap in it): it goes once control is back.
        layout()->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    content_ = next;
    ++buildCount_;
    if (content_) layout()->addWidget(content_);
}

}  // namespace zt
