#pragma once

#include <QHash>
#include <QString>
#include <memory>

#include "models/user_context/DockingLayoutHook.h"
#include "presentation/widgets/docking/layout/DockingController.h"

namespace zt {

// The live docking tree of one charting section: its controller, which outlives rebuilds of the
// section's view, and the view's area builder and layout parser while the view is attached.
class DockingLayoutHolder final : public DockingLayoutHook {
public:
    explicit DockingLayoutHolder(DockingIdSource ids = randomDockingIds()) : controller_(std::move(ids)) {}

    DockingController& controller() { return controller_; }
    const DockingController& controller() const { return controller_; }

    // The view that builds the section's items; both must outlive the attachment.
    void attach(AreaBuilder& builder, const LayoutParser& parser);
    void detach();
    bool attached() const { return builder_ != nullptr; }

    void clearTree() override { controller_.buildFromRoot(nullptr); }
    // Without an attached view: nothing.
    void buildTree(const QString& layout) override;
    // Written with the attached parser; none without an attached view.
    std::optional<QString> treeText() const override;

private:
    DockingController controller_;
    AreaBuilder* builder_ = nullptr;
    const LayoutParser* parser_ = nullptr;
};

// One holder per charting section id, made on first use and kept for the life of the table.
class DockingLayoutHolders {
public:
    explicit DockingLayoutHolders(DockingIdSource ids = randomDockingIds()) : ids_(std::move(ids)) {}
    std::shared_ptr<DockingLayoutHolder> holderFor(const QString& sectionId);

private:
    DockingIdSource ids_;
    QHash<QString, std::shared_ptr<DockingLayoutHolder>> holders_;
};

}  // namespace zt
