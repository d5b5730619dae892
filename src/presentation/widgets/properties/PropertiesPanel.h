#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "models/addin/dynamic/DynamicObject.h"
#include "presentation/theming/ThemedWidget.h"

class QComboBox;

namespace zt {

class DialogHostPort;

// The editors of a dynamic object's properties, one row per property in list order: the
// property's name and an editor chosen by the value's kind (a drop-down for options, integer
// and real fields bounded by the value's minimum and maximum, a check box, a colour picker,
// thickness and colour for lines and borders). Without a group every property shows. Each edit
// writes the property's value and announces it with notifyPropertyChanged.
class PropertiesPanel : public ThemedWidget {
    Q_OBJECT
public:
    // The object must outlive the panel.
    PropertiesPanel(DynamicObject& object, std::optional<QString> group = std::nullopt, DialogHostPort* host = nullptr,
                    QWidget* parent = nullptr);

    // The editor of each shown property, in order (the property's own row).
    const std::vector<std::pair<PropertyPtr, QWidget*>>& editors() const { return editors_; }
    QWidget* editorOf(const QString& name) const;

    static constexpr int labelWidth = 120;

protected:
    void appearanceChanged() override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildEditor(const PropertyPtr& property);
    // Colours and font of the panel's theme on a drop-down and its list.
    void themeBox(QComboBox* box) const;

    DynamicObject& object_;
    DialogHostPort* host_;
    std::vector<std::pair<PropertyPtr, QWidget*>> editors_;
    std::vector<QComboBox*> boxes_;
};

}  // namespace zt
