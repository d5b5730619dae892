/*
 * Builds the colour dialog's content: three pages of swatch grids and a wheel, switched by kind
 * buttons that share one toggle group, plus an optional opacity slider, name and code texts, and
 * OK and Cancel. Every pick from a grid, the wheel or the slider goes through choose, which sets
 * the current and reported colour, syncs the wheel unless the wheel sent it, and calls refresh.
 * refresh rebuilds the shade lists, selection marks and texts from the current colour alone.
 * showColorPicker wraps the content in an extended dialog and turns the value it closes with into
 * a Color.
 */
#include "presentation/widgets/color_picker/ColorPickerDialog.h"

#include "core/drawing/ColorExtensions.h"
#include "core/drawing/MaterialColorGenerator.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/color_picker/ColorWheel.h"
#include "presentation/widgets/color_picker/MaterialPalette.h"
#include "presentation/widgets/dialogs/ExtendedDialog.h"
#include "presentation/widgets/opacity_slider/OpacitySlider.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

namespace zt {

namespace {

constexpr int contentPadding = 16;
constexpr int sectionSpacing = 8;
// Icon drawn over the selected swatch.
constexpr IconData check{0xE5CA};

TextView* heading(const char* text) {
    // The style is a callback taking the widget, so it is looked up when the text view needs it
    // rather than fixed here.
    return new TextView(QString::fromUtf8(text), [](const QWidget*) { return ThemeManager::defaultTitleTextStyle(); });
}

TextView* body(double size) {
    // Starts empty; refresh fills these texts.
    return new TextView(QString(), [size](const QWidget*) { return ThemeManager::defaultTextStyle().withSize(size); });
}

// Stacks the views without margins; the returned box has no parent until a layout takes it.
QWidget* page(std::initializer_list<QWidget*> views) {
    auto* box = new QWidget();
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(sectionSpacing);
    for (QWidget* view : views) layout->addWidget(view);
    return box;
}

// Adapts a callback with no arguments to onTap, which receives the tap position; buttons given the
// same group toggle together.
ClickableItem* textButton(const QString& text, std::function<void()> onTap,
                          std::shared_ptr<ClickableItemToggleGroup> group = nullptr) {
    ClickableItemOptions options;
    options.text = text;
    options.toggleGroup = std::move(group);
    options.onTap = [onTap = std::move(onTap)](QPointF) { onTap(); };
    return new ClickableItem(options);
}

// Index of the first palette swatch that has the colour among its shades, comparing RGB only; -1
// when none has it.
int paletteIndexOf(QRgb color) {
    const auto& swatches = MaterialPalette::primaryAndAccent();
    for (size_t i = 0; i < swatches.size(); ++i)
        if (swatches[i].shadeOf(color)) return static_cast<int>(i);
    return -1;
}

// Compares the low 24 bits only, so a half-transparent white still finds an opaque white entry.
std::optional<int> indexOfColor(const std::vector<QRgb>& colors, QRgb color) {
    for (size_t i = 0; i < colors.size(); ++i)
        if ((colors[i] & 0xFFFFFF) == (color & 0xFFFFFF)) return static_cast<int>(i);
    return std::nullopt;
}

}  // namespace

// ---- swatches

ColorSwatchGrid::ColorSwatchGrid(int columns, QWidget* parent) : ThemedWidget(parent), columns_(columns) {
    // Fixed policy: the grid takes exactly its size hint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void ColorSwatchGrid::setColors(std::vector<QRgb> colors) {
    colors_ = std::move(colors);
    // The size hint depends on how many colours there are.
    updateGeometry();
    update();
}

void ColorSwatchGrid::setSelected(std::optional<int> index) {
    selected_ = index;
    update();
}

QRectF ColorSwatchGrid::swatchRect(int index) const {
    // Row by row: with 10 columns, index 12 is row 1, column 2, at x = 2 × 33 = 66, y = 33.
    const int row = index / columns_, column = index % columns_;
    return {column * (swatchSize + spacing), row * (swatchSize + spacing), swatchSize, swatchSize};
}

QSize ColorSwatchGrid::sizeHint() const {
    // Rows round up, and the width counts only as many columns as there are colours: two colours
    // in ten columns give 63 × 30; no colours give 0 × 0.
    const int rows = (static_cast<int>(colors_.size()) + columns_ - 1) / columns_;
    const int shown = std::min(columns_, static_cast<int>(colors_.size()));
    auto extent = [](int n) { return n == 0 ? 0 : static_cast<int>(n * swatchSize + (n - 1) * spacing); };
    return {extent(shown), extent(rows)};
}

void ColorSwatchGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < static_cast<int>(colors_.size()); ++i) {
        const QRectF r = swatchRect(i);
        const QColor color = QColor::fromRgba(colors_[static_cast<size_t>(i)]);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRoundedRect(r, radius, radius);
        if (selected_ == i) {
            // Black mark on swatches with luminance above 0.5, white on darker ones, so the mark
            // stays visible.
            const bool light = ColorExtensions::computeLuminance(Color::fromQColor(color)) > 0.5;
            paintIcon(painter, check, r, 18, light ? Qt::black : Qt::white);
        }
    }
}

void ColorSwatchGrid::mouseReleaseEvent(QMouseEvent* event) {
    // Accepted even for other buttons, so the release never reaches the parent.
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    // Taps in the gaps between swatches match no rect and emit nothing.
    for (int i = 0; i < static_cast<int>(colors_.size()); ++i)
        if (swatchRect(i).contains(event->position())) {
            emit chosen(i);
            return;
        }
}

// ---- content

ColorPickerContent::ColorPickerContent(Color initial, bool enableOpacity, QWidget* parent)
    : ThemedWidget(parent), current_(ColorExtensions::toQColor(initial)), enableOpacity_(enableOpacity),
      kinds_(std::make_shared<ClickableItemToggleGroup>()) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(contentPadding, contentPadding, contentPadding, contentPadding);
    column->setSpacing(sectionSpacing);

    auto* kindsRow = new QWidget();
    auto* kindsLayout = new QHBoxLayout(kindsRow);
    kindsLayout->setContentsMargins(0, 0, 0, 0);
    kindsLayout->setSpacing(2);
    // Listed in the enum's order: kindButton and setKind index buttons by the enum value, so this
    // order and the enum must agree.
    const std::pair<ColorPickerType, const char*> kinds[] = {{ColorPickerType::both, ColorPickerTexts::colors},
                                                             {ColorPickerType::bw, ColorPickerTexts::blackAndWhite},
                                                             {ColorPickerType::wheel, ColorPickerTexts::wheel}};
    for (const auto& [kind, text] : kinds) {
        const ColorPickerType k = kind;
        kindButtons_.push_back(textButton(QString::fromUtf8(text), [this, k] { setKind(k); }, kinds_));
        kindsLayout->addWidget(kindButtons_.back());
    }
    kindsLayout->addStretch(1);

    palette_ = new ColorSwatchGrid(paletteColumns);
    std::vector<QRgb> mains;
    // The palette shows each swatch's main value in table order, so palette index i is swatch i,
    // as the palette's chosen handler assumes.
    for (const MaterialSwatch& s : MaterialPalette::primaryAndAccent()) mains.push_back(s.value);
    palette_->setColors(mains);
    shades_ = new ColorSwatchGrid(paletteColumns);
    palettePage_ = page({heading(ColorPickerTexts::selectColor), palette_, heading(ColorPickerTexts::selectColorShade),
                         shades_});

    blackWhite_ = new ColorSwatchGrid(paletteColumns);
    blackWhite_->setColors({MaterialPalette::blackAndWhite()[0].value, MaterialPalette::blackAndWhite()[1].value});
    blackWhitePage_ = page({heading(ColorPickerTexts::selectColor), blackWhite_});

    // Built before any call to choose, which writes into the wheel.
    wheel_ = new ColorWheel(current_);
    wheelShades_ = new ColorSwatchGrid(paletteColumns);
    wheelPage_ = page({wheel_, heading(ColorPickerTexts::selectedColorAndShades), wheelShades_});

    column->addWidget(kindsRow);
    for (QWidget* p : {palettePage_, blackWhitePage_, wheelPage_}) column->addWidget(p);
    if (enableOpacity_) {
        // changingOpacity_ tells choose to keep the slider's alpha instead of restoring the
        // current one.
        opacity_ = new OpacitySlider(current_.alphaF(), [this](double opacity) {
            QColor c = current_;
            c.setAlphaF(static_cast<float>(opacity));
            changingOpacity_ = true;
            choose(c);
            changingOpacity_ = false;
        });
        column->addWidget(opacity_);
    }
    materialText_ = body(10);
    nameText_ = body(10);
    codeText_ = body(12);
    for (QWidget* text : {static_cast<QWidget*>(materialText_), static_cast<QWidget*>(nameText_),
                          static_cast<QWidget*>(codeText_)})
        column->addWidget(text);

    auto* buttons = new QWidget();
    auto* buttonsLayout = new QHBoxLayout(buttons);
    buttonsLayout->setContentsMargins(0, 0, 0, 0);
    buttonsLayout->setSpacing(sectionSpacing);
    buttonsLayout->addStretch(1);
    // The tap callbacks outlive nothing safely by raw pointer; the guarded pointer reads null once
    // the content is destroyed, and then they do nothing.
    QPointer<ColorPickerContent> self(this);
    cancel_ = textButton(QString::fromUtf8(ColorPickerTexts::cancel), [self] {
        // Dismissing closes the dialog with no result.
        if (ExtendedDialog* dialog = self ? ExtendedDialog::of(self) : nullptr) dialog->dismiss();
    });
    ok_ = textButton(QString::fromUtf8(ColorPickerTexts::ok), [self] {
        ExtendedDialog* dialog = self ? ExtendedDialog::of(self) : nullptr;
        if (!dialog) return;
        // OK without any change gives no colour.
        dialog->closeWith(self->lastReported_ ? QVariant(*self->lastReported_) : QVariant());
    });
    buttonsLayout->addWidget(cancel_);
    buttonsLayout->addWidget(ok_);
    column->addWidget(buttons);

    // Records the tapped swatch before choose so its shades fill the shade grid.
    connect(palette_, &ColorSwatchGrid::chosen, this, [this](int i) {
        activeSwatch_ = i;
        choose(QColor::fromRgb(MaterialPalette::primaryAndAccent()[static_cast<size_t>(i)].value));
    });
    // Indices here refer to the list refresh last put into that grid.
    connect(shades_, &ColorSwatchGrid::chosen, this,
            [this](int i) { choose(QColor::fromRgb(shades_->colors()[static_cast<size_t>(i)])); });
    connect(blackWhite_, &ColorSwatchGrid::chosen, this,
            [this](int i) { choose(QColor::fromRgb(blackWhite_->colors()[static_cast<size_t>(i)])); });
    connect(wheelShades_, &ColorSwatchGrid::chosen, this,
            [this](int i) { choose(QColor::fromRgb(wheelShades_->colors()[static_cast<size_t>(i)])); });
    // The wheel's own alpha is replaced by the current one, and fromWheel_ keeps choose from
    // writing the colour back into the wheel that sent it.
    connect(wheel_, &ColorWheel::colorChanged, this, [this](const QColor& c) {
        QColor withAlpha = c;
        withAlpha.setAlphaF(current_.alphaF());
        fromWheel_ = true;
        choose(withAlpha);
        fromWheel_ = false;
    });

    // Open on the kind that holds the colour.
    const QRgb rgb = current_.rgb();
    // Opens on the palette when the colour is a palette shade; otherwise a non-empty material name
    // can only come from black or white; any other colour opens on the wheel. Setting
    // activeSwatch_ here lets the first refresh show that swatch's shades.
    activeSwatch_ = paletteIndexOf(rgb);
    if (activeSwatch_ >= 0) setKind(ColorPickerType::both);
    else if (!MaterialPalette::materialNameOf(rgb).isEmpty()) setKind(ColorPickerType::bw);
    else setKind(ColorPickerType::wheel);
}

ClickableItem* ColorPickerContent::kindButton(ColorPickerType kind) const {
    return kindButtons_[static_cast<size_t>(kind)];
}

void ColorPickerContent::setKind(ColorPickerType kind) {
    kind_ = kind;
    // Keeps the toggled kind button in step when the kind is set from code, as at start-up.
    kinds_->setToggleIndex(static_cast<int>(kind));
    palettePage_->setVisible(kind == ColorPickerType::both);
    blackWhitePage_->setVisible(kind == ColorPickerType::bw);
    wheelPage_->setVisible(kind == ColorPickerType::wheel);
    refresh();
}

void ColorPickerContent::choose(const QColor& color) {
    // Swatches and the wheel change the colour, the opacity control its opacity.
    QColor chosen = color;
    // Unless the slider sent it, the new colour takes the current alpha: with alpha 128, picking
    // opaque red gives the same red at alpha 128.
    if (!changingOpacity_) chosen.setAlpha(current_.alpha());
    current_ = chosen;
    lastReported_ = chosen;
    // The active swatch only moves to palette colours; a pick from the wheel or black and white
    // leaves the last swatch's shades shown.
    const int index = paletteIndexOf(chosen.rgb());
    if (index >= 0) activeSwatch_ = index;
    if (!fromWheel_) wheel_->setColor(chosen);
    refresh();
}

const MaterialSwatch* ColorPickerContent::activeSwatch() const {
    const auto& swatches = MaterialPalette::primaryAndAccent();
    // Null while no palette swatch has been active.
    return activeSwatch_ >= 0 ? &swatches[static_cast<size_t>(activeSwatch_)] : nullptr;
}

QString ColorPickerContent::materialName() const { return MaterialPalette::materialNameOf(current_.rgb()); }
QString ColorPickerContent::colorName() const { return MaterialPalette::colorNameOf(current_.rgb()); }

QString ColorPickerContent::colorCode() const {
    // Eight upper-case hex digits with alpha first; without opacity the alpha pair is cut, so
    // alpha 128 red gives 80F44336 or F44336.
    const QString argb = QStringLiteral("%1").arg(current_.rgba(), 8, 16, QLatin1Char('0')).toUpper();
    return enableOpacity_ ? argb : argb.mid(2);
}

void ColorPickerContent::refresh() {
    const QRgb rgb = current_.rgb();
    const MaterialSwatch* swatch = activeSwatch();
    std::vector<QRgb> shades;
    // Shades in the order the swatch stores them; no active swatch leaves the shade grid empty.
    if (swatch)
        for (const auto& [key, shade] : swatch->shades) shades.push_back(shade);
    shades_->setColors(shades);
    shades_->setSelected(indexOfColor(shades, rgb));
    // The palette mark shows only while the current colour is one of the active swatch's shades.
    palette_->setSelected(swatch && swatch->shadeOf(rgb) ? std::optional(activeSwatch_) : std::nullopt);
    blackWhite_->setSelected(indexOfColor(blackWhite_->colors(), rgb));

    std::vector<QRgb> generated;
    // The wheel page's shades are generated afresh from the current colour on every refresh.
    for (const auto& [key, shade] : MaterialColorGenerator::from(Color::fromQColor(current_)).shades)
        generated.push_back(ColorExtensions::toQColor(shade).rgb());
    wheelShades_->setColors(generated);
    wheelShades_->setSelected(indexOfColor(generated, rgb));

    const QString material = materialName();
    materialText_->setText(material);
    // The material line is hidden for colours outside the palettes rather than shown empty.
    materialText_->setVisible(!material.isEmpty());
    nameText_->setText(colorName());
    codeText_->setText(colorCode());
}

void ColorPickerContent::showEvent(QShowEvent* event) {
    // OK and Cancel are the dialog's only buttons.
    if (ExtendedDialog* dialog = ExtendedDialog::of(this)) dialog->closeButton()->hide();
    ThemedWidget::showEvent(event);
}

QCoro::Task<std::optional<Color>> showColorPicker(DialogHostPort& host, Color color, bool enableOpacity) {
    auto* content = new ColorPickerContent(color, enableOpacity);
    ExtendedDialogOptions options;
    // The dialog is as wide as the content asks.
    options.width = content->sizeHint().width();
    const std::optional<QVariant> result = co_await showExtendedDialog(host, content, std::move(options));
    // No result and an invalid value both end in none; the content closes with an invalid value on
    // OK before any change.
    if (!result || !result->isValid()) co_return std::nullopt;
    co_return Color::fromArgb32(result->value<QColor>().rgba());
}

}  // namespace zt
