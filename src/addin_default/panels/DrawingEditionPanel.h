#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <utility>

#include "models/addin/ViewFactories.h"
#include "models/addin/drawing/DrawingCommand.h"
#include "models/addin/dynamic/PropertyValues.h"
#include "presentation/theming/LocalizedText.h"
#include "presentation/theming/ThemedWidget.h"

class QCheckBox;
class QVBoxLayout;

namespace zt {

class ClickableItem;
class DialogHostPort;
class ExtendedTextField;
class FastColorPicker;
class LayoutGrid;
class OpacitySlider;
class TextView;

// The base of the tools' own edition panels. The panel edits the drawing's property values in
// place and keeps no copy of them: each control writes its value, then announces it
// (notifyPropertyChanged, on which the chart rebuilds) or asks for a repaint, and the panel
// builds its content again from the drawing where the control's effect calls for it. A locked
// drawing's panel is shown faded and none of its controls changes anything.
class DrawingEditionPanel : public ThemedWidget {
    Q_OBJECT
public:
    // The font sizes the drop-downs offer.
    static const std::vector<double> fontSizes;
    // The bounds of a line thickness.
    static constexpr int maxThickness = 10;

    DrawingEditionPanel(DrawingCommandPtr drawing, DialogHostPort* host, QWidget* parent);

    DrawingCommand& drawing() const { return *drawing_; }
    // Builds the content again from the drawing.
    void rebuild();
    // The content of the last build.
    QWidget* content() const { return content_; }

protected:
    // What the control does after writing its value.
    enum class After { nothing, notice, rebuild, noticeAndRebuild };

    // The panel's content, built from the drawing's current values.
    virtual QWidget* buildContent() = 0;
    // Builds the first content; subclasses call it at the end of their constructor.
    void start() { rebuild(); }

    // The control's handler, which does nothing while the drawing is locked or once a newer
    // build has replaced the control.
    template <typename F>
    auto guarded(F handler) {
        return [this, generation = generation_, handler = std::move(handler)](auto&&... args) {
            if (generation != generation_ || drawing_->isLocked()) return;
            handler(std::forward<decltype(args)>(args)...);
        };
    }
    // Announces the property and rebuilds as asked. The old content goes at the next turn of
    // the event loop, so the control that asked outlives its own handler.
    void changed(const PropertyPtr& property, After after);
    PropertyPtr property(const QString& name) const;
    template <typename T>
    std::shared_ptr<T> value(const QString& name) const {
        const PropertyPtr p = property(name);
        return p ? p->valueAs<T>() : nullptr;
    }

    // Pieces of the panels.
    static QWidget* row(std::initializer_list<QWidget*> children, int spacing = 0);
    static TextView* text(LocalizedText text);
    // A grid of label-and-control rows, 5 px apart.
    static LayoutGrid* grid(QWidget* owner, int rows);
    // The bold label with its information bubble in the first columns of the row, the control
    // in the rest (over rowSpan rows).
    static void addRow(LayoutGrid* grid, int at, LocalizedText label, LocalizedText tooltip, QWidget* control,
                       int rowSpan = 1);
    static QWidget* column(std::initializer_list<QWidget*> children, int spacing);

    ClickableItem* fontSizeDropdown(const QString& styleName);
    // "Thickness  ", the field (0 to 10) with its message under it, and the sample bar.
    QWidget* thicknessEditor(const QString& borderName);
    OpacitySlider* opacitySlider(const QString& name, std::function<void()> repaint);
    QCheckBox* checkBox(const QString& name, After after);
    // The full picker (current colour with the colorize glyph, twelve presets) of a colour.
    FastColorPicker* colorPicker(const QString& name, Color color, std::function<void(Color)> write, After after,
                                 bool enableOpacity = true);
    // The compact swatch of a slot's colour, shown opaque; its dialog has no opacity.
    FastColorPicker* slotSwatch(int slot);
    // The level slots' box of the Fibonacci tools and the pitchfork.
    QWidget* levelSlotsBox(LocalizedText title, LocalizedText tooltip);
    // A field of the text with its validation message under it.
    QWidget* fieldWithMessage(ExtendedTextField* field);

    DialogHostPort* host() const { return host_; }

private:
    QWidget* levelRow(int slot);

    DrawingCommandPtr drawing_;
    DialogHostPort* host_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    int generation_ = 0;
};

// The edition panel factory a tool returns: it builds the panel on the drawing.
template <typename Panel, typename Drawing>
std::shared_ptr<EditionPanelFactory> editionPanelFactory(Drawing& drawing) {
    class Factory final : public EditionPanelFactory {
    public:
        explicit Factory(std::shared_ptr<Drawing> drawing) : drawing_(std::move(drawing)) {}
        QWidget* build(QWidget* parent) const override { return new Panel(drawing_, nullptr, parent); }

    private:
        std::shared_ptr<Drawing> drawing_;
    };
    return std::make_shared<Factory>(std::static_pointer_cast<Drawing>(drawing.shared_from_this()));
}

}  // namespace zt
