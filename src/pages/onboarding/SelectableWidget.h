#pragma once

#include <functional>

#include "presentation/theming/LocalizedText.h"
#include "presentation/widgets/Icons.h"
#include "presentation/theming/ThemedWidget.h"

namespace zt {

// A white card with an icon, a title and a subtitle; a tap anywhere on it inverts its
// selection, shown by a purple border and icon and a check mark.
class SelectableWidget : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr int cardWidth = 150;
    static constexpr int cardHeight = 200;

    SelectableWidget(IconData icon, LocalizedText title, LocalizedText subtitle,
                     std::function<void(bool selected)> onSelectionChanged, QWidget* parent = nullptr);

    bool isSelected() const { return selected_; }
    QString title() const { return title_.resolve(this); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void toggleSelection();

    IconData icon_;
    LocalizedText title_;
    LocalizedText subtitle_;
    std::function<void(bool)> onSelectionChanged_;
    bool selected_ = false;
};

}  // namespace zt
