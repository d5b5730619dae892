#pragma once

#include "presentation/theming/LocalizedText.h"
#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/Icons.h"

#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

namespace zt {

// An entry of a dropdown menu: its value, its text and an optional colour box or icon before
// the text, and an optional action of its own. An entry may instead be a divider line; a
// disabled entry is greyed and takes no tap; a trailing icon with its own action (a delete
// button) closes the menu and runs that action without choosing the entry.
struct DropdownMenuItem {
    QVariant value;
    LocalizedText text;
    std::optional<QColor> colorBox;
    IconData icon;
    std::function<void()> onTap;
    bool divider = false;
    bool enabled = true;
    std::optional<QColor> textColor;
    IconData trailingIcon;
    std::function<void()> onTrailingTap;
};

struct DropdownMenuSettings {
    double width = 120;
    double itemHeight = 22;
    QMarginsF itemPadding{16, 0, 16, 0};
    std::optional<QColor> overlayColor;
};

// The floating list of a dropdown item, on the level3 panel decoration.
class DropdownMenuPopup : public ThemedWidget {
    Q_OBJECT
public:
    DropdownMenuPopup(QWidget* owner, std::vector<DropdownMenuItem> items, DropdownMenuSettings settings);

    int count() const { return static_cast<int>(items_.size()); }
    QRectF itemRect(int index) const;
    int hoveredIndex() const { return hovered_; }
    QString itemText(int index) const;
    const DropdownMenuItem& item(int index) const { return items_.at(static_cast<size_t>(index)); }
    // Where the entry's trailing icon takes its taps; empty when it has none.
    QRectF trailingRect(int index) const;
    // Chooses the entry, as a tap on it does; nothing for a divider or a disabled entry.
    void choose(int index);
    // Closes the menu, then runs the entry's trailing action, as a tap on its icon does.
    void tapTrailing(int index);

signals:
    void chosen(const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int indexAt(const QPointF& pos) const;

    std::vector<DropdownMenuItem> items_;
    DropdownMenuSettings settings_;
    int hovered_ = -1;
};

}  // namespace zt
