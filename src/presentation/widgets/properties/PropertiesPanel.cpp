#include "presentation/widgets/properties/PropertiesPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QAbstractItemView>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/log/LogService.h"
#include "models/addin/dynamic/PropertyValues.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelThemeData.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"
#include "presentation/widgets/fast_color_picker/FastColorPicker.h"

namespace zt {

namespace {

// Writes nothing itself: the editors change the value, then this announces it.
void changed(const PropertyPtr& property) { property->notifyPropertyChanged(); }

ExtendedTextField* intField(const PropertyPtr& property, qint64 number, std::optional<qint64> min,
                            std::optional<qint64> max, std::function<void(qint64)> write) {
    ExtendedTextFieldOptions options;
    options.formatter = std::make_shared<ExtendedTextFieldFormatterInt>(min, max);
    options.size = ExtendedTextFieldSize::small;
    options.onSubmitted = [property, write = std::move(write)](const QString& text) {
        if (auto value = ExtendedTextFieldFormatterInt::parse(text)) {
            write(*value);
            changed(property);
        }
    };
    return new ExtendedTextField(QString::number(number), LocalizedText(), std::move(options));
}

ExtendedTextField* doubleField(const PropertyPtr& property, double number, std::optional<double> min,
                               std::optional<double> max, std::function<void(double)> write) {
    ExtendedTextFieldOptions options;
    options.formatter = std::make_shared<ExtendedTextFieldFormatterDouble>(min, max);
    options.size = ExtendedTextFieldSize::small;
    options.onSubmitted = [property, write = std::move(write)](const QString& text) {
        if (auto value = ExtendedTextFieldFormatterDouble::parse(text)) {
            write(*value);
            changed(property);
        }
    };
    return new ExtendedTextField(QString::number(number, 'g', 15), LocalizedText(), std::move(options));
}

FastColorPicker* colorPicker(const PropertyPtr& property, Color color, bool opacity, DialogHostPort* host,
                             std::function<void(Color)> write) {
    auto self = std::make_shared<QPointer<FastColorPicker>>();
    FastColorPickerOptions options;
    options.color = color;
    options.compact = true;
    options.enableOpacity = opacity;
    options.host = host;
    options.onColorSelected = [property, self, write = std::move(write)](Color chosen) {
        write(chosen);
        if (*self) (*self)->setColor(chosen);
        changed(property);
    };
    auto* picker = new FastColorPicker(std::move(options));
    *self = picker;
    return picker;
}

}  // namespace

PropertiesPanel::PropertiesPanel(DynamicObject& object, std::optional<QString> group, DialogHostPort* host,
                                 QWidget* parent)
    : ThemedWidget(parent), object_(object), host_(host) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    for (const PropertyPtr& property : object_.properties) {
        if (group && property->group != *group) continue;
        auto* row = new QWidget(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        auto* label = new QLabel(property->name, row);
        label->setFixedWidth(labelWidth);
        label->setToolTip(property->description);
        line->addWidget(label);
        QWidget* editor = buildEditor(property);
        // Text fields take the row's width; pickers and boxes keep theirs, at the left.
        const bool fills = qobject_cast<ExtendedTextField*>(editor) || qobject_cast<QComboBox*>(editor);
        if (editor) line->addWidget(editor, fills ? 1 : 0);
        if (!fills) line->addStretch(1);
        column->addWidget(row);
        editors_.emplace_back(property, editor ? editor : row);
    }
    column->addStretch(1);
}

void PropertiesPanel::themeBox(QComboBox* box) const {
    const PanelThemeData* nearest = ApplicationTheme::nearestPanel(this);
    const PanelThemeData& panel = nearest ? *nearest : ApplicationTheme::panelOf(this, PanelThemeLevel::level1);
    const TextStyle& text = panel.normal;
    // A panel without a background of its own stands on the application's.
    const QColor background =
        panel.qbackground().alpha() == 0 ? toQColor(ApplicationTheme::of(this).backgroundColor) : panel.qbackground();
    QPalette palette = box->palette();
    for (const QPalette::ColorRole role : {QPalette::Button, QPalette::Base, QPalette::Window})
        palette.setColor(role, background);
    for (const QPalette::ColorRole role : {QPalette::ButtonText, QPalette::Text, QPalette::WindowText})
        palette.setColor(role, text.qcolor());
    box->setPalette(palette);
    box->setFont(text.font());
    box->view()->setPalette(palette);
    box->view()->setFont(text.font());
}

void PropertiesPanel::appearanceChanged() {
    for (QComboBox* box : boxes_) themeBox(box);
    ThemedWidget::appearanceChanged();
}

void PropertiesPanel::showEvent(QShowEvent* event) {
    // The scope above may have changed since the boxes were made.
    for (QComboBox* box : boxes_) themeBox(box);
    ThemedWidget::showEvent(event);
}

QWidget* PropertiesPanel::editorOf(const QString& name) const {
    for (const auto& [property, editor] : editors_)
        if (property->name == name) return editor;
    return nullptr;
}

QWidget* PropertiesPanel::buildEditor(const PropertyPtr& property) {
    if (auto v = property->valueAs<OptionsValue>()) {
        auto* box = new QComboBox;
        box->addItems(v->options);
        const qsizetype chosen = v->options.indexOf(v->value);
        if (chosen < 0 && !v->options.isEmpty())
            LogService::error(QStringLiteral("The choice \"%1\" of %2 is not among its options: the first one is shown")
                                  .arg(v->value, property->name));
        box->setCurrentIndex(std::max<qsizetype>(0, chosen));
        boxes_.push_back(box);
        themeBox(box);
        connect(box, &QComboBox::currentTextChanged, box, [property, v](const QString& text) {
            v->value = text;
            changed(property);
        });
        return box;
    }
    if (auto v = property->valueAs<BoolValue>()) {
        auto* box = new QCheckBox;
        box->setChecked(v->value);
        connect(box, &QCheckBox::toggled, box, [property, v](bool checked) {
            v->value = checked;
            changed(property);
        });
        return box;
    }
    if (auto v = property->valueAs<IntValue>())
        return intField(property, v->number, v->min, v->max, [v](qint64 n) { v->number = n; });
    if (auto v = property->valueAs<PercentageValue>())
        return doubleField(property, v->number, v->min, v->max, [v](double n) { v->number = n; });
    if (auto v = property->valueAs<DoubleValue>())
        return doubleField(property, v->number, v->min, v->max, [v](double n) { v->number = n; });
    if (auto v = property->valueAs<RGBAColorValue>())
        return colorPicker(property, v->color, true, host_, [v](Color c) { v->color = c; });
    if (auto v = property->valueAs<RGBColorValue>())
        return colorPicker(property, v->color, false, host_, [v](Color c) { v->color = c; });
    if (auto v = property->valueAs<BorderValue>()) {
        // Lines and borders: thickness, then colour.
        auto* box = new QWidget;
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        auto* thickness = intField(property, v->thickness, 1, 10, [v](qint64 n) { v->thickness = static_cast<int>(n); });
        thickness->setFixedWidth(50);
        line->addWidget(thickness);
        line->addWidget(colorPicker(property, v->color, true, host_, [v](Color c) { v->color = c; }));
        line->addStretch(1);
        return box;
    }
    return nullptr;
}

}  // namespace zt
