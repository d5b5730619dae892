/*
 * Lays out the two screener page sections without margins: one holding the screener grid alone,
 * the other an empty, vertically scrolling tile grid whose two columns share the width equally,
 * plus the tile ratio derived from the window's size.
 */
#include "pages/workspace/screener/ScreenerSection.h"

#include "pages/workspace/screener/ScreenerGrid.h"
#include "presentation/theming/PanelTheme.h"

#include <QGridLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zt {

ScreenerSection::ScreenerSection(ScreenerServices services, QWidget* parent) : ThemedWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    grid_ = new ScreenerGrid(std::move(services));
    layout->addWidget(grid_);
}

WatchlistsSection::WatchlistsSection(QWidget* parent) : ThemedWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The scroll area takes the grid widget through setWidget, and the outer layout takes the
    // scroll area.
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_ = new QWidget();
    auto* tiles = new QGridLayout(grid_);
    tiles->setContentsMargins(0, 0, 0, 0);
    for (int c = 0; c < columns; ++c) tiles->setColumnStretch(c, 1);
    grid_->setAutoFillBackground(false);
    scroll->setWidget(grid_);
    scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(scroll);
}

double WatchlistsSection::tileAspectRatio() const {
    const QWidget* top = window();
    // For a 1200×900 window the third is 300, giving 4.0; a window of zero height gives 1.0 rather
    // than dividing by zero.
    const double third = top->height() / 3.0;
    return third > 0 ? top->width() / third : 1.0;
}

}  // namespace zt
