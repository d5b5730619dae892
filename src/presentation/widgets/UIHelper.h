#pragma once

#include "presentation/theming/LocalizedText.h"
#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/LayoutGrid.h"

#include <optional>

namespace zt {

class ThemedTooltip;

// The info-outline icon that shows a message in a tooltip.
class TooltipIcon : public ThemedWidget {
    Q_OBJECT
public:
    explicit TooltipIcon(LocalizedText message, QWidget* parent = nullptr);
    ThemedTooltip* tooltip() const { return tooltip_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemedTooltip* tooltip_;
};

// A box on the level3 panel decoration with an optional title row above its child.
class TitledBox : public ThemedWidget {
    Q_OBJECT
public:
    TitledBox(QWidget* child, std::optional<LocalizedText> tooltip, std::optional<LocalizedText> title,
              QWidget* parent = nullptr);
    QWidget* child() const { return child_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void appearanceChanged() override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* child_;
};

// Layout helpers of the edition panels.
class UIHelper {
public:
    UIHelper() = delete;

    // A grid of `columns` fixed column tracks plus one track as wide as its content, and
    // `rowCount` fixed row tracks; the caller adds LayoutGridPlacement cells.
    static LayoutGrid* buildLayoutGrid(int rowCount, LayoutGrid::Options options = {}, QWidget* parent = nullptr);
    static TitledBox* buildBox(QWidget* child, std::optional<LocalizedText> tooltip = std::nullopt,
                               std::optional<LocalizedText> title = std::nullopt, QWidget* parent = nullptr);
    static TooltipIcon* createTooltipIcon(LocalizedText message, QWidget* parent = nullptr);
    // The text in bold default style, a 5 px gap and the tooltip icon.
    static QWidget* buildTextWithBubble(LocalizedText text, LocalizedText tooltip,
                                        Qt::Alignment textAlign = Qt::AlignLeft, QWidget* parent = nullptr);
};

}  // namespace zt
