/*
 * Builds and rebuilds the panel's column of property editors. redraw drops the previous content
 * widget and every per-pass list, then walks the object's properties in order, skipping those
 * outside the group, and asks PropertyEditors for each widget. A property with a subgroup yields
 * one box holding that subgroup's style-group properties, placed where the first of them appears.
 * The language of the last build is remembered, so an appearance change or a show rebuilds only
 * when the language differs, while drop-downs are themed again every time.
 */
#include "presentation/widgets/properties/PropertiesPanel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPainter>
#include <QVBoxLayout>

#include "core/log/LogService.h"
#include "models/addin/dynamic/PropertyValues.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelThemeData.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/properties/PropertyEditors.h"

namespace zt {

// The choices of the text editor's font size list.
const std::vector<double> PropertiesPanel::fontSizes{8, 10, 12, 14, 16, 20, 24, 28, 32};

PropertiesPanel::PropertiesPanel(DynamicObject& object, std::optional<QString> group, DialogHostPort* host,
                                 QWidget* parent)
    : ThemedWidget(parent), object_(object), group_(std::move(group)), host_(host), layout_(new QVBoxLayout(this)) {
    // No spacing of its own; entries are separated by the 5 pixels added after each one.
    layout_->setSpacing(0);
    redraw();
}

QString PropertiesPanel::languageCode() const { return appLocalizationsOf(this).languageCode(); }

bool PropertiesPanel::passes(const Property& property) const {
    // Only the property's side is lowered, so the group must be given in lower case to match
    // anything.
    return !group_ || property.group.toLower() == *group_;
}

void PropertiesPanel::redraw() {
    // Editor callbacks compare this count with the one they were built with; after the increment,
    // callbacks of the previous pass do nothing.
    ++drawCount_;
    if (content_) {
        layout_->removeWidget(content_);
        // Hidden at once, so the old column vanishes now even though deletion waits for the event
        // loop.
        content_->hide();
        content_->deleteLater();
    }
    // Emptied first so the lists hold only this pass's widgets; placedSubgroups_ must be empty or
    // every subgroup would be skipped as already placed.
    editors_.clear();
    entries_.clear();
    boxes_.clear();
    placedSubgroups_.clear();
    // The language this pass is built in, compared on later appearance changes and shows.
    builtLanguage_ = languageCode();
    const QMarginsF margin = *ApplicationTheme::of(this).prebuiltMargin();
    layout_->setContentsMargins(margin.toMargins());

    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const PropertyPtr& property : object_.properties) {
        if (!passes(*property)) continue;
        // A null result (subgroup already placed, kind without editor) adds neither an entry nor
        // spacing.
        if (QWidget* entry = buildPropertyWidget(property, false)) {
            entries_.push_back(entry);
            column->addWidget(entry);
            column->addSpacing(5);
        }
    }
    // The trailing stretch keeps the entries packed at the top.
    column->addStretch(1);
    layout_->addWidget(content_);
    content_->show();
}

QWidget* PropertiesPanel::buildPropertyWidget(const PropertyPtr& property, bool insideSubgroup) {
    // insideSubgroup stops the recursion: a subgroup's members are built as plain editors.
    if (!property->subGroup.isEmpty() && !insideSubgroup) return buildSubgroup(property);
    QWidget* editor = buildEditor(property);
    if (!editor)
        LogService::error(QStringLiteral("The property \"%1\" of kind %2 has no editor: it is not shown")
                              .arg(property->name, property->value()->className()));
    return editor;
}

QWidget* PropertiesPanel::buildSubgroup(const PropertyPtr& property) {
    const QString key = property->subGroup.toLower();
    // Keyed in lower case, so "Fill" and "fill" share one box; later properties of a placed
    // subgroup return null.
    if (placedSubgroups_.contains(key)) return nullptr;
    placedSubgroups_.insert(key);
    std::vector<QWidget*> members;
    for (const PropertyPtr& member : object_.properties) {
        // Members come from the whole object, but only from the style group, whatever the panel's
        // own group filter is.
        if (member->group.toLower() != QLatin1String("style") || member->subGroup.toLower() != key) continue;
        if (QWidget* editor = buildPropertyWidget(member, true)) members.push_back(editor);
    }
    // The box takes its title and description from the first property met in the subgroup.
    return PropertyEditors::subgroupBox(property->subGroup, property->description, members);
}

QWidget* PropertiesPanel::buildEditor(const PropertyPtr& property) {
    PropertyEditors editors(*this, property);
    QWidget* control = nullptr;
    QWidget* box = editors.build(control);
    // Recorded only when a box was built; a control set by the builder is listed in place of its
    // box.
    if (box) editors_.emplace_back(property, control ? control : box);
    return box;
}

QWidget* PropertiesPanel::editorOf(const QString& name) const {
    for (const auto& [property, editor] : editors_)
        if (property->name == name) return editor;
    return nullptr;
}

void PropertiesPanel::themeBox(QComboBox* box) const {
    const PanelThemeData* nearest = ApplicationTheme::nearestPanel(this);
    // Falls back to the level1 panel when no panel is found above this widget.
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
    QFont font = text.font();
    // Fixed at 11 pixels whatever the theme's text size.
    font.setPixelSize(11);
    box->setPalette(palette);
    box->setFont(font);
    // The popup list is a widget of its own, so it gets the palette and font too.
    box->view()->setPalette(palette);
    box->view()->setFont(font);
}

void PropertiesPanel::appearanceChanged() {
    // Texts and editors follow the language; colours follow the theme.
    if (builtLanguage_ != languageCode()) redraw();
    // Each drop-down has an explicit palette, so it is themed again here to follow a theme change.
    for (QComboBox* box : boxes_) themeBox(box);
    ThemedWidget::appearanceChanged();
}

void PropertiesPanel::showEvent(QShowEvent* event) {
    // The scope above may have changed since the panel was drawn.
    if (builtLanguage_ != languageCode()) redraw();
    for (QComboBox* box : boxes_) themeBox(box);
    ThemedWidget::showEvent(event);
}

void PropertiesPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The whole panel is filled with the level1 background before children draw over it.
    painter.fillRect(rect(), ApplicationTheme::panelOf(this, PanelThemeLevel::level1).qbackground());
}

}  // namespace zt
