#pragma once

#include "presentation/theming/LocalizedText.h"
#include "presentation/theming/PanelThemeData.h"
#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/Icons.h"

#include <QPointer>
#include <QTimer>
#include <functional>
#include <vector>

namespace zt {

// An entry of a context menu: an item, or a divider line.
struct CustomContextMenuItem {
    LocalizedText label;
    IconData icon;
    std::function<void()> onSelected;
    bool enabled = true;
    bool divider = false;

    static CustomContextMenuItem makeDivider() { return {{}, {}, {}, false, true}; }
};

// A row of a context menu: the icon, an 8 px gap and the label; the accent look under the
// pointer, the level1 look otherwise.
class HoverListTile : public ThemedWidget {
    Q_OBJECT
public:
    HoverListTile(CustomContextMenuItem item, const PanelThemeData* accent, const PanelThemeData* level1,
                  QWidget* parent = nullptr);

    bool isHovered() const { return hovered_; }
    QString label() const { return item_.label.resolve(this); }
    QSize sizeHint() const override;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    CustomContextMenuItem item_;
    const PanelThemeData* accent_;
    const PanelThemeData* level1_;
    bool hovered_ = false;
};

// The floating context menu: 350 px wide, 4 px padding, closed by a tap outside or a choice.
class ContextMenuPopup : public ThemedWidget {
    Q_OBJECT
public:
    ContextMenuPopup(QWidget* context, const std::vector<CustomContextMenuItem>& entries);
    std::vector<HoverListTile*> tiles() const { return tiles_; }

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::vector<HoverListTile*> tiles_;
    const PanelThemeData* level1_;
    bool blends_;
};

// Builds the context menu of a view: the entries builder fills `entries` each time a menu
// opens, through addMenuItem or by appending dividers.
class MenuBuilder {
public:
    using EntriesBuilder = std::function<std::vector<CustomContextMenuItem>(QWidget* context, MenuBuilder& builder)>;

    std::vector<CustomContextMenuItem> entries;

    void addMenuItem(IconData icon, LocalizedText label, std::function<void()> onSelected);

    // Wraps the child: a secondary click (on release) or the start of a long press opens the
    // menu at the pointer.
    static QWidget* launchOnRightClickOrLongPress(QWidget* child, EntriesBuilder builder, QWidget* parent = nullptr);
};

// The wrapper made by launchOnRightClickOrLongPress.
class MenuLauncher : public QWidget {
    Q_OBJECT
public:
    MenuLauncher(QWidget* child, MenuBuilder::EntriesBuilder builder, QWidget* parent = nullptr);

    // Opens the menu at a global position; the menu closes itself.
    ContextMenuPopup* openAt(const QPoint& globalPos);
    ContextMenuPopup* currentMenu() const { return menu_; }
    // Where the menu that is opening (or open) was asked for, in global coordinates; the
    // entries builder reads it to find what lies under the pointer.
    QPoint openPosition() const { return openPosition_; }
    // How long a press must last to count as a long press.
    void setLongPressMs(int ms) { longPress_.setInterval(ms); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MenuBuilder builder_;
    MenuBuilder::EntriesBuilder entriesBuilder_;
    QTimer longPress_;
    QPoint pressGlobal_;
    QPoint openPosition_;
    QPointer<ContextMenuPopup> menu_;
};

}  // namespace zt
