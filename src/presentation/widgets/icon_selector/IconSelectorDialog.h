#pragma once

#include "core/system/Clock.h"
#include "presentation/theming/LocalizedText.h"
#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/Icons.h"

#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QScrollArea;

namespace zt {

class DialogHostPort;
class SettingsStore;

// A grid of icons, 12 square cells a row with 4 px between them. A tap reports its icon; a
// press held for longPressMs reports a long press instead.
class IconGrid : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr int columns = 12;
    static constexpr double spacing = 4;
    static constexpr double iconSize = 22;
    static constexpr double starSize = 12;
    static constexpr int longPressMs = 500;
    static constexpr QRgb amber = 0xFFFFC107;

    IconGrid(std::shared_ptr<Clock> clock, std::function<bool(IconData)> isFavourite, QWidget* parent = nullptr);

    void setIcons(std::vector<IconData> icons);
    const std::vector<IconData>& icons() const { return icons_; }
    QRectF cellRect(int index) const;
    int cellAt(QPointF position) const;
    std::optional<int> hoveredCell() const { return hovered_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void tapped(IconData icon);
    void longPressed(IconData icon);
    void hoverChanged(std::optional<IconData> icon);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    double cellSide(double width) const;
    void setHovered(std::optional<int> cell);

    std::shared_ptr<Clock> clock_;
    std::function<bool(IconData)> isFavourite_;
    std::vector<IconData> icons_;
    std::optional<int> hovered_;
    std::optional<int> pressed_;
    bool longPressFired_ = false;
    std::unique_ptr<ClockTimer> longPress_;
};

// Picks an icon from the caller's list, remembering favourite (long press) and recently used
// icons in the settings store, shared by every selector. A tap selects the icon and closes
// the dialog holding it.
class IconSelectorDialog : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr int maxRecents = 10;
    static constexpr double dialogWidth = 500;
    static constexpr double dialogTop = 100;
    static constexpr double allIconsHeight = 300;
    static constexpr IconData helpOutline{0xE8FD};
    static constexpr IconData history{0xE889};
    static constexpr IconData star{0xE838};

    // Without a store nothing is remembered.
    IconSelectorDialog(std::vector<IconData> icons, std::function<void(IconData)> onSelected, SettingsStore* store,
                       std::shared_ptr<Clock> clock = Clock::system(), QWidget* parent = nullptr);

    const std::vector<IconData>& recents() const { return recents_; }
    // The favourite code points, in the order they were added.
    const std::vector<char32_t>& favourites() const { return favourites_; }
    bool isFavourite(IconData icon) const;
    std::optional<IconData> hovered() const { return hovered_; }
    IconGrid* recentsGrid() const { return recentsGrid_; }
    IconGrid* allIconsGrid() const { return allGrid_; }
    QWidget* recentsSection() const { return recentsSection_; }

    // What a tap does: remember the icon, report it and close the dialog.
    void select(IconData icon);
    // What a long press does: toggle the favourite and store the whole set.
    void toggleFavourite(IconData icon);

private:
    void load();
    void refreshRecents();

    std::vector<IconData> icons_;
    std::function<void(IconData)> onSelected_;
    SettingsStore* store_;
    std::vector<char32_t> favourites_;
    std::vector<IconData> recents_;
    std::optional<IconData> hovered_;
    QWidget* recentsSection_;
    IconGrid* recentsGrid_;
    IconGrid* allGrid_;
    QScrollArea* scroll_;
};

// Shows the selector modally (500 px wide, 100 px from the window's top) and completes when
// it closes.
QCoro::Task<> showIconSelectorDialog(DialogHostPort& host, std::vector<IconData> icons,
                                     std::function<void(IconData)> onSelected, SettingsStore* store,
                                     std::shared_ptr<Clock> clock = Clock::system());

}  // namespace zt
