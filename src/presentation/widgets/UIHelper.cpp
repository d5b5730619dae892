/*
 * Builds the small pieces of the edition panels from theme data: a tooltip look taken from the
 * theme, an info icon that owns a ThemedTooltip, a box drawn with the level3 panel decoration
 * whose margins follow the theme, and a bold label followed by an info icon. UIHelper's functions
 * only construct these under the given parent.
 */
#include "presentation/widgets/UIHelper.h"

#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/widgets/Icons.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/ThemedTooltip.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace zt {

namespace {
TooltipLook themeTooltipLook(const QWidget* target) {
    const AppThemePtr theme = ApplicationTheme::themeOf(target);
    const PanelThemeData& accent = theme->registry().accent();
    // Defaults come from the accent panel: its background and normal text, radius 5, padding 5, a
    // 1000 ms wait, shown above; a tooltip section in the theme replaces all six.
    TooltipLook look{accent.qbackground(), 5, 5, accent.normal, 1000, false};
    if (theme->tooltip) {
        look.background = toQColor(theme->tooltip->backgroundColor);
        look.radius = theme->tooltip->cornerRadius;
        look.padding = theme->tooltip->padding;
        look.textStyle = theme->tooltip->textStyle;
        look.waitMs = theme->tooltip->waitMs;
        look.preferBelow = theme->tooltip->preferBelow;
    }
    return look;
}
}  // namespace

TooltipIcon::TooltipIcon(LocalizedText message, QWidget* parent)
    : ThemedWidget(parent), tooltip_(new ThemedTooltip(this, std::move(message), themeTooltipLook)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // A fixed 14x14 size keeps layouts from stretching the icon.
    setFixedSize(sizeHint());
}

QSize TooltipIcon::sizeHint() const { return {14, 14}; }

void TooltipIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintIcon(painter, Icons::infoOutline, QRectF(rect()), 14, toQColor(ThemeManager::fontColor()));
}

TitledBox::TitledBox(QWidget* child, std::optional<LocalizedText> tooltip, std::optional<LocalizedText> title,
                     QWidget* parent)
    : ThemedWidget(parent), child_(child) {
    setAttribute(Qt::WA_StyledBackground, false);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    if (title) {
        auto* row = new QHBoxLayout();
        row->setSpacing(0);
        row->addWidget(new TextView(*title, TextView::defaultText(), this));
        row->addSpacing(5);
        // The tooltip icon appears only in the title row, so a tooltip given without a title is
        // not shown.
        if (tooltip) row->addWidget(UIHelper::createTooltipIcon(*tooltip, this));
        // The stretch keeps the title and icon at the left.
        row->addStretch(1);
        column->addLayout(row);
        column->addSpacing(10);
    }
    if (child_) column->addWidget(child_);
    appearanceChanged();
}

void TitledBox::appearanceChanged() {
    const QMarginsF m = *ApplicationTheme::of(this).prebuiltMargin();
    layout()->setContentsMargins(m.toMargins());
    ThemedWidget::appearanceChanged();
}

void TitledBox::showEvent(QShowEvent* event) {
    // Margins are read again at each showing, following the theme at the box's place then.
    appearanceChanged();
    ThemedWidget::showEvent(event);
}

void TitledBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintPanelBox(painter, QRectF(rect()), ApplicationTheme::panelOf(this, PanelThemeLevel::level3),
                  ApplicationTheme::of(this));
}

LayoutGrid* UIHelper::buildLayoutGrid(int rowCount, LayoutGrid::Options options, QWidget* parent) {
    return new LayoutGrid(rowCount, options, parent);
}

TitledBox* UIHelper::buildBox(QWidget* child, std::optional<LocalizedText> tooltip,
                              std::optional<LocalizedText> title, QWidget* parent) {
    return new TitledBox(child, std::move(tooltip), std::move(title), parent);
}

TooltipIcon* UIHelper::createTooltipIcon(LocalizedText message, QWidget* parent) {
    return new TooltipIcon(std::move(message), parent);
}

QWidget* UIHelper::buildTextWithBubble(LocalizedText text, LocalizedText tooltip, Qt::Alignment textAlign,
                                       QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* label = new TextView(std::move(text),
                               [](const QWidget*) { return ThemeManager::defaultTextStyle().withWeight(700); }, row);
    label->setAlignment(textAlign | Qt::AlignVCenter);
    layout->addWidget(label);
    layout->addSpacing(5);
    layout->addWidget(createTooltipIcon(std::move(tooltip), row));
    layout->addStretch(1);
    return row;
}

}  // namespace zt
