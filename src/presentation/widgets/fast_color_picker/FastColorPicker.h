#pragma once

#include "core/drawing/Color.h"
#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/Icons.h"

#include <QVariantAnimation>
#include <array>
#include <functional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zt {

class DialogHostPort;

// A preset colour: a 20 x 20 box with a white border unless it is the current colour, which
// shrinks while pressed and springs back.
class PresetSwatch : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr double boxSize = 20;
    static constexpr double padding = 1;
    static constexpr double pressedScale = 0.75;
    static constexpr int springMs = 1000;
    static constexpr int borderMs = 100;

    PresetSwatch(Color color, bool isCurrent, QWidget* parent = nullptr);

    Color color() const { return color_; }
    void setCurrent(bool isCurrent);
    // The border width shown now (0 for the current colour, 1 otherwise, once animated).
    double borderWidth() const { return border_.currentValue().toDouble(); }
    double targetBorderWidth() const { return current_ ? 0 : 1; }
    double scale() const { return scale_.currentValue().toDouble(); }
    QVariantAnimation* scaleAnimation() { return &scale_; }
    QVariantAnimation* borderAnimation() { return &border_; }

    QSize sizeHint() const override;

signals:
    void tapped(Color color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void scaleTo(double target);

    Color color_;
    bool current_;
    QVariantAnimation scale_;
    QVariantAnimation border_;
};

// The current-colour swatch: 25 x 25 with a faint white border and a shadow, an optional icon
// in black on light colours and white on dark ones. A tap opens the colour dialog.
class SelectedColor : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr double boxSize = 25;
    static constexpr double iconSize = 16;

    SelectedColor(Color color, IconData icon, bool enableOpacity, std::function<void(Color)> onColorSelected,
                  DialogHostPort* host, QWidget* parent = nullptr);

    Color color() const { return color_; }
    void setColor(Color color);
    // Black on a colour of luminance above 0.5, white otherwise.
    QColor iconColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void onOpenColorPicker();

    Color color_;
    IconData icon_;
    bool enableOpacity_;
    std::function<void(Color)> onColorSelected_;
    DialogHostPort* host_;
};

struct FastColorPickerOptions {
    Color color;
    // Drawn on the current-colour swatch.
    IconData icon;
    std::function<void(Color)> onColorSelected;
    // Only the current-colour swatch.
    bool compact = false;
    // The colour dialog offers opacity.
    bool enableOpacity = false;
    // Where the colour dialog opens; the picker's own window when none.
    DialogHostPort* host = nullptr;
};

// The inline colour picker: the current colour and, in its full form, twelve presets in two
// rows; a preset is chosen at once, the current colour opens the colour dialog. It keeps no
// state: the caller sets the new colour.
class FastColorPicker : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr double track = 24;
    static constexpr double columnGap = 4;
    static constexpr double rowGap = 2;
    static constexpr double compactTrack = 20;
    static const std::array<QRgb, 6> firstRow;
    static const std::array<QRgb, 6> secondRow;

    explicit FastColorPicker(FastColorPickerOptions options, QWidget* parent = nullptr);

    void setColor(Color color);
    const FastColorPickerOptions& options() const { return options_; }
    SelectedColor* selectedColor() const { return selected_; }
    const std::vector<PresetSwatch*>& presets() const { return presets_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    void build();
    void buildCompact();
    std::vector<PresetSwatch*> createColors(const std::array<QRgb, 6>& colors);
    void onColorSelected(Color color);

    FastColorPickerOptions options_;
    SelectedColor* selected_ = nullptr;
    std::vector<PresetSwatch*> presets_;
};

}  // namespace zt
