#pragma once

#include "core/drawing/Color.h"
#include "core/enums/EnumInfo.h"
#include "presentation/theming/ThemedWidget.h"

#include <QColor>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zt {

class ClickableItem;
class ClickableItemToggleGroup;
class ColorWheel;
class DialogHostPort;
class OpacitySlider;
class TextView;
struct MaterialSwatch;

// The kinds of picker the colour dialog offers: the primary and accent palette, black and
// white, the colour wheel.
ZT_ENUM(ColorPickerType, both, bw, wheel)

// Texts of the colour dialog; English in every language.
namespace ColorPickerTexts {
inline constexpr const char* selectColor = "Select color";
inline constexpr const char* selectColorShade = "Select color shade";
inline constexpr const char* selectedColorAndShades = "Selected color and its shades";
inline constexpr const char* colors = "Colors";
inline constexpr const char* blackAndWhite = "Black & White";
inline constexpr const char* wheel = "Wheel";
inline constexpr const char* ok = "OK";
inline constexpr const char* cancel = "Cancel";
}  // namespace ColorPickerTexts

// A row-by-row grid of colour swatches, 30 x 30 with 3 px between them; the selected one
// carries a check mark.
class ColorSwatchGrid : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr double swatchSize = 30;
    static constexpr double spacing = 3;
    static constexpr double radius = 3;

    explicit ColorSwatchGrid(int columns, QWidget* parent = nullptr);
    void setColors(std::vector<QRgb> colors);
    const std::vector<QRgb>& colors() const { return colors_; }
    void setSelected(std::optional<int> index);
    std::optional<int> selected() const { return selected_; }
    QRectF swatchRect(int index) const;

    QSize sizeHint() const override;

signals:
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int columns_;
    std::vector<QRgb> colors_;
    std::optional<int> selected_;
};

// The content of the colour dialog. Every change is reported as the last reported colour; OK
// closes the dialog with it (none when nothing changed), Cancel without.
class ColorPickerContent : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr int paletteColumns = 10;

    ColorPickerContent(Color initial, bool enableOpacity, QWidget* parent = nullptr);

    QColor current() const { return current_; }
    const std::optional<QColor>& lastReported() const { return lastReported_; }
    ColorPickerType kind() const { return kind_; }
    void setKind(ColorPickerType kind);
    // A colour chosen in the dialog: it becomes current and is reported.
    void choose(const QColor& color);

    ClickableItem* kindButton(ColorPickerType kind) const;
    ColorSwatchGrid* paletteGrid() const { return palette_; }
    ColorSwatchGrid* shadesGrid() const { return shades_; }
    ColorSwatchGrid* blackAndWhiteGrid() const { return blackWhite_; }
    ColorWheel* wheel() const { return wheel_; }
    ColorSwatchGrid* wheelShadesGrid() const { return wheelShades_; }
    OpacitySlider* opacitySlider() const { return opacity_; }
    ClickableItem* okButton() const { return ok_; }
    ClickableItem* cancelButton() const { return cancel_; }
    QString materialName() const;
    QString colorName() const;
    QString colorCode() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    const MaterialSwatch* activeSwatch() const;

    QColor current_;
    std::optional<QColor> lastReported_;
    bool enableOpacity_;
    ColorPickerType kind_ = ColorPickerType::both;
    int activeSwatch_ = -1;
    bool fromWheel_ = false;
    bool changingOpacity_ = false;
    std::shared_ptr<ClickableItemToggleGroup> kinds_;
    std::vector<ClickableItem*> kindButtons_;
    QWidget* palettePage_;
    QWidget* blackWhitePage_;
    QWidget* wheelPage_;
    ColorSwatchGrid* palette_;
    ColorSwatchGrid* shades_;
    ColorSwatchGrid* blackWhite_;
    ColorWheel* wheel_;
    ColorSwatchGrid* wheelShades_;
    OpacitySlider* opacity_ = nullptr;
    TextView* materialText_;
    TextView* nameText_;
    TextView* codeText_;
    ClickableItem* ok_;
    ClickableItem* cancel_;
};

// Opens the colour dialog over the host's root window; completes with the chosen colour, or
// none when it is cancelled, dismissed or closed with OK without any change.
QCoro::Task<std::optional<Color>> showColorPicker(DialogHostPort& host, Color color, bool enableOpacity);

}  // namespace zt
