/*
 * Implements the gadget base: a zero-margin vertical layout holding one content view, the
 * section's from and to relayed as periodChanged, and the item's settings text read and written as
 * JSON.
 */
#include "presentation/gadgets/GadgetWidget.h"

#include <QVBoxLayout>
#include <nlohmann/json.hpp>

#include "core/log/LogService.h"
#include "models/user_context/JournalSectionContext.h"

namespace zt {

GadgetWidget::GadgetWidget(EditableLayoutItemPtr item, std::shared_ptr<JournalSectionContext> section,
                           GadgetEnvironment environment, QWidget* parent)
    : ThemedWidget(parent), item_(std::move(item)), section_(std::move(section)),
      environment_(std::move(environment)) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    if (section_) {
        // The QPointer makes a notification that arrives after the widget is deleted do nothing.
        QPointer<GadgetWidget> self(this);
        auto notify = [self](const std::optional<QDateTime>&) {
            if (self) emit self->periodChanged();
        };
        fromSubscription_ = section_->from.addListener(notify);
        toSubscription_ = section_->to.addListener(notify);
    }
}

GadgetWidget::~GadgetWidget() = default;

GadgetWidget::DateNotifier* GadgetWidget::from() const { return section_ ? &section_->from : nullptr; }

GadgetWidget::DateNotifier* GadgetWidget::to() const { return section_ ? &section_->to : nullptr; }

std::optional<QDateTime> GadgetWidget::fromValue() const {
    return section_ ? section_->from.value() : std::nullopt;
}

std::optional<QDateTime> GadgetWidget::toValue() const { return section_ ? section_->to.value() : std::nullopt; }

std::optional<Json> GadgetWidget::readStatus() const {
    if (!item_ || item_->statusAsString.isEmpty()) return std::nullopt;
    // With exceptions turned off, nlohmann's parse returns a discarded value for malformed text
    // instead of throwing.
    Json status = Json::parse(item_->statusAsString.toStdString(), nullptr, false);
    // Valid JSON that is not an object, such as [1,2] or 3, is refused as well.
    if (status.is_discarded() || !status.is_object()) {
        LogService::error(QStringLiteral("Unreadable settings of gadget %1: %2").arg(item_->type, item_->statusAsString));
        return std::nullopt;
    }
    return status;
}

void GadgetWidget::writeStatus(const Json& status) {
    if (item_) item_->statusAsString = QString::fromStdString(status.dump());
}

void GadgetWidget::setContent(QWidget* content) {
    // Setting the current view again keeps it instead of deleting it.
    if (content_ == content) return;
    if (content_) {
        content_->hide();
        // Detaching takes the old view out of the layout at once; deleteLater frees it only when
        // control returns to the event loop.
        content_->setParent(nullptr);
        content_->deleteLater();
    }
    content_ = content;
    if (content_) layout()->addWidget(content_);
}

}  // namespace zt
