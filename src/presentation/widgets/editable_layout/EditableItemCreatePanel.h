#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/editable_layout/EditableLayoutItemFactory.h"

class QHBoxLayout;
class QVBoxLayout;

namespace zt {

class ClickableItem;
class ClickableItemToggleGroup;
class TextView;

// The catalogue of a grid: the factory's names as a toggle list, "Add" and "Close". "Add" hands
// a new item of the chosen name to onAdd and keeps the choice; with nothing chosen it closes.
// The panel never closes itself.
class EditableItemCreatePanel : public ThemedWidget {
    Q_OBJECT
public:
    EditableItemCreatePanel(std::shared_ptr<EditableLayoutItemFactory> factory,
                            std::function<void(EditableLayoutItemPtr)> onAdd, std::function<void()> onClose,
                            QWidget* parent = nullptr);
    ~EditableItemCreatePanel() override;

    void setOnClose(std::function<void()> onClose) { onClose_ = std::move(onClose); }

    const std::optional<QString>& selection() const { return selection_; }
    const std::vector<ClickableItem*>& entries() const { return entries_; }
    ClickableItem* addButton() const { return add_; }
    ClickableItem* closeButton() const { return close_; }
    // The error of the last "Add", shown under the list; empty when it went well.
    QString errorText() const;

    // Lists the factory's names again, in the language of the panel's place, and shows the choice
    // at its name's place.
    void rebuild();

protected:
    void appearanceChanged() override;
    void showEvent(QShowEvent* event) override;

private:
    void select(const QString& key);
    void onAddTapped();

    std::shared_ptr<EditableLayoutItemFactory> factory_;
    std::function<void(EditableLayoutItemPtr)> onAdd_;
    std::function<void()> onClose_;
    std::optional<QString> selection_;
    QStringList keys_;
    std::vector<ClickableItem*> entries_;
    std::shared_ptr<ClickableItemToggleGroup> toggles_;
    QHBoxLayout* buttons_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    TextView* title_ = nullptr;
    TextView* error_ = nullptr;
    ClickableItem* add_ = nullptr;
    ClickableItem* close_ = nullptr;
};

}  // namespace zt
