#pragma once

#include "presentation/widgets/tabbed_view/TabbedViewTestSupport.h"

#include <QImage>
#include <QVBoxLayout>

namespace zt::test {

// Two tabbed views in French under the theme: one with more tabs than fit (hidden tabs, buttons,
// a hovered and a selected tab), one with a single long title; with `dragging`, a tab of the first
// is held over the corner of the second, which shows its preview.
inline QImage tabbedViewsShot(const TabbedViewThemeData& data, bool dragging) {
    TabbedViewTheme theme(data);
    auto* column = new QWidget();
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(6, 6, 6, 6);
    TabbedHost many(QString(), true, true), single(QString(), true);
    for (const char* title : {"Graphique BTCUSDT", "Carnet d'ordres", "Positions ouvertes", "Ordres exécutés",
                              "Liste de surveillance", "Propriétés"}) {
        TabDataOptions o;
        o.text = QString::fromUtf8(title);
        o.closable = true;
        o.buttons.push_back(TabButton{Icons::add, std::nullopt, [] {}, nullptr});
        many.controller->addTab(TabData::make(std::move(o)));
    }
    TabDataOptions longTitle;
    longTitle.text = QString::fromUtf8("Historique des transactions du portefeuille principal");
    longTitle.closable = true;
    single.controller->addTab(TabData::make(std::move(longTitle)));
    many.controller->setSelectedIndex(0);
    auto* first = new TabbedView(many.controller.get(), many.options());
    auto* second = new TabbedView(single.controller.get(), single.options());
    first->setMinimumHeight(110);
    second->setMinimumHeight(110);
    second->setFixedWidth(300);
    layout->addWidget(first);
    layout->addWidget(second);
    theme.setChild(column);
    theme.resize(620, 250);
    theme.show();
    QApplication::processEvents();
    first->tabsArea()->setHighlightedIndex(1);
    if (dragging) dragOver(tabOf(*first, 2), second->tabsArea()->corner());
    QApplication::processEvents();
    QImage shot = theme.grab().toImage();
    if (dragging) QTest::keyClick(&theme, Qt::Key_Escape);
    return shot;
}

}  // namespace zt::test
