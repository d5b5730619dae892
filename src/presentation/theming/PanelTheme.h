#pragma once

#include "presentation/theming/DividerStyle.h"
#include "presentation/theming/PanelThemeData.h"

#include <QWidget>
#include <memory>

namespace zt {

// Makes one panel level the ambient look of the views below it: their panel lookups answer it,
// plain widgets inherit its text colour and font through the palette, and dividers below take
// its divider style.
class PanelTheme : public QWidget {
    Q_OBJECT
public:
    explicit PanelTheme(PanelThemeLevel level, QWidget* child = nullptr, QWidget* parent = nullptr);

    PanelThemeLevel level() const { return level_; }
    void setChild(QWidget* child);
    QWidget* child() const { return child_; }
    // The panel of this level in the ambient theme.
    const PanelThemeData& panel() const;
    // The dividers below: the colour of the panel's normal text, space 9, thickness 1, indents 4.
    DividerStyle dividerStyle() const { return DividerStyle::of(panel()); }

protected:
    bool event(QEvent* event) override;

private:
    void refreshPalette();

    PanelThemeLevel level_;
    QWidget* child_ = nullptr;
};

}  // namespace zt
