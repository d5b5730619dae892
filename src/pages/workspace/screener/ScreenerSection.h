#pragma once

#include "pages/workspace/screener/ScreenerServices.h"
#include "presentation/theming/ThemedWidget.h"

namespace zt {

class ScreenerGrid;

// The section "screener_section": the screener's table filling the section.
class ScreenerSection : public ThemedWidget {
    Q_OBJECT
public:
    explicit ScreenerSection(ScreenerServices services, QWidget* parent = nullptr);
    ScreenerGrid* grid() const { return grid_; }

private:
    ScreenerGrid* grid_;
};

// The section "watchlists_section": a vertically scrolling grid of two columns whose tiles keep
// the window's width to a third of its height; it has no tiles.
class WatchlistsSection : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr int columns = 2;
    explicit WatchlistsSection(QWidget* parent = nullptr);
    // The tiles (none).
    const std::vector<QWidget*>& items() const { return items_; }
    QWidget* grid() const { return grid_; }
    // Width over height of each tile.
    double tileAspectRatio() const;

private:
    std::vector<QWidget*> items_;
    QWidget* grid_;
};

}  // namespace zt
