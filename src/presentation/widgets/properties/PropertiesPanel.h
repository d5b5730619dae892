#pragma once

#include <QSet>
#include <QString>
#include <optional>
#include <vector>

#include "models/addin/dynamic/DynamicObject.h"
#include "presentation/theming/ThemedWidget.h"

class QComboBox;
class QVBoxLayout;

namespace zt {

class DialogHostPort;
class LayoutGrid;

// The editors of a dynamic object's properties, in list order, each in its own box: a colour
// picker, border and line editors (thickness, colour, arrows), text editors (text, alignment,
// size, colour), a check box, integer, decimal and percentage fields, and an options list.
// With a group only the properties of that group (compared in lower case) show; properties that
// share a subgroup show together in one box. Every edit writes into the live value and ends with
// notifyPropertyChanged; some edits also draw the panel again from the current values.
class PropertiesPanel : public ThemedWidget {
    Q_OBJECT
public:
    // The object must outlive the panel.
    PropertiesPanel(DynamicObject& object, std::optional<QString> group = std::nullopt, DialogHostPort* host = nullptr,
                    QWidget* parent = nullptr);

    // The editor of each shown property, in order: the control itself for a single control (the
    // field, check box, options list or colour picker), the editor's box otherwise.
    const std::vector<std::pair<PropertyPtr, QWidget*>>& editors() const { return editors_; }
    QWidget* editorOf(const QString& name) const;
    // The boxes of the column, in order (editor boxes, subgroup boxes, empty boxes); none when
    // no property passed the filter.
    const std::vector<QWidget*>& entries() const { return entries_; }
    // The content of the last drawing pass and how many passes there were.
    QWidget* content() const { return content_; }
    int drawCount() const { return drawCount_; }

    // Draws the panel again from the current values; the old editors go at the next turn of the
    // event loop, so the control that asked outlives its handler.
    void redraw();

    static constexpr int thicknessMax = 10;
    static const std::vector<double> fontSizes;

protected:
    void appearanceChanged() override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class PropertyEditors;

    bool passes(const Property& property) const;
    // The editor of a property, or none (a subgroup already placed, a kind without editor).
    QWidget* buildPropertyWidget(const PropertyPtr& property, bool insideSubgroup);
    QWidget* buildSubgroup(const PropertyPtr& property);
    QWidget* buildEditor(const PropertyPtr& property);
    // Colours and font of the panel's theme on a drop-down and its list.
    void themeBox(QComboBox* box) const;
    QString languageCode() const;

    DynamicObject& object_;
    std::optional<QString> group_;
    DialogHostPort* host_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    QSet<QString> placedSubgroups_;
    std::vector<std::pair<PropertyPtr, QWidget*>> editors_;
    std::vector<QWidget*> entries_;
    std::vector<QComboBox*> boxes_;
    QString builtLanguage_;
    int drawCount_ = 0;
};

}  // namespace zt
