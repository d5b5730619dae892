#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

#include "core/drawing/Color.h"
#include "models/addin/dynamic/Property.h"

class QWidget;

namespace zt {

class BorderValue;
class LayoutGrid;
class LineValue;
class PropertiesPanel;
class TextBasicStyleValue;
class TextStyleValue;
class TextValue;

// The editor of one property of a PropertiesPanel, by the kind of its value. Each editor but
// the check box sits in a level-3 box: the property's name with its description in an info
// bubble, then a grid of five 45-pixel columns and one column as wide as its content.
class PropertyEditors {
public:
    PropertyEditors(PropertiesPanel& panel, PropertyPtr property);

    // The editor, or none for a kind without one; `control` is set to the single control of an
    // editor that has one (field, check box, options list, colour picker).
    QWidget* build(QWidget*& control);

    // A level-3 box titled with the subgroup, holding its members' editors 5 pixels apart.
    static QWidget* subgroupBox(const QString& title, const QString& description, const std::vector<QWidget*>& members);

private:
    enum class Then { announce, redraw };

    QWidget* box(LayoutGrid*& grid, int rows) const;
    QWidget* colorBox(QWidget*& control);
    QWidget* borderBox(const std::shared_ptr<BorderValue>& border, bool line);
    QWidget* textBox(const std::shared_ptr<TextBasicStyleValue>& style);
    QWidget* boolBox(QWidget*& control);
    QWidget* intBox(QWidget*& control);
    QWidget* decimalBox(QWidget*& control, bool percentage);
    QWidget* optionsBox(QWidget*& control);

    // Pieces shared by several editors.
    QWidget* colorPicker(Color color, std::function<void(Color)> write, Then then) const;
    QWidget* thicknessRow(const std::shared_ptr<BorderValue>& border) const;
    QWidget* arrowsRow(const std::shared_ptr<LineValue>& line) const;
    QWidget* fontSizeRow(const std::shared_ptr<TextBasicStyleValue>& style) const;
    QWidget* alignRow(const std::shared_ptr<TextStyleValue>& style, bool horizontal) const;
    QWidget* textInput(const std::shared_ptr<TextValue>& text) const;
    QString text(const struct ThreeLanguageText& text) const;
    // Runs after a write: announce, or draw the panel again and announce. A control of an
    // earlier drawing pass (one losing the focus as it goes) is no longer live and writes nothing.
    struct After {
        QPointer<PropertiesPanel> panel;
        int pass;
        PropertyPtr property;
        Then then;
        bool live() const;
        void operator()() const;
    };
    After after(Then then) const;

    PropertiesPanel& panel_;
    PropertyPtr property_;
};

}  // namespace zt
