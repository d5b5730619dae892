#pragma once

#include <QFrame>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/system/Clock.h"
#include "presentation/widgets/side_bar/SideBarItem.h"
#include "presentation/widgets/side_bar/SideBarTheme.h"

namespace zt {

class SideBarActionButton;

// A row of the hover panel: a child with its icon, label and edit and delete buttons, or the
// "Add item" row.
class SideBarOverlayRow : public QWidget {
    Q_OBJECT
public:
    // A child's row.
    SideBarOverlayRow(const SideBarItem& child, const SideBarTheme& theme, std::function<void()> onTap,
                      QWidget* parent = nullptr);
    // The "Add item" row.
    SideBarOverlayRow(const SideBarTheme& theme, std::function<void()> onTap, QWidget* parent = nullptr);

    static constexpr const char* addItemText = "Add item";

    bool isAddRow() const { return addRow_; }
    QString label() const { return label_; }
    QRectF labelRect() const { return labelRect_; }
    // The label as drawn, cut with an ellipsis.
    QString shownLabel() const;
    SideBarActionButton* editButton() const { return edit_; }
    SideBarActionButton* deleteButton() const { return delete_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QFont labelFont() const;

    SideBarTheme theme_;
    bool addRow_;
    std::optional<IconData> icon_;
    QString label_;
    std::function<void()> onTap_;
    SideBarActionButton* edit_ = nullptr;
    SideBarActionButton* delete_ = nullptr;
    QRectF labelRect_;
    bool hovered_ = false;
    bool pressed_ = false;
};

// The floating card of a collapsed group's children.
class SideBarOverlayPanel : public QFrame {
    Q_OBJECT
public:
    SideBarOverlayPanel(const SideBarTheme& theme, QWidget* parent);
    QList<SideBarOverlayRow*> rows() const;
    QWidget* separator() const { return separator_; }
    void setSeparator(QWidget* separator) { separator_ = separator; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    SideBarTheme theme_;
    QWidget* separator_ = nullptr;
};

// Places a group's view of the collapsed side bar in its hover behaviour: while the pointer is
// over the group or over the panel, the panel of the group's children stands at the group's
// right; it closes 120 ms after the pointer has left both.
class SideBarOverlayWrapper : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds hideDelay{120};

    struct Options {
        QWidget* itemView = nullptr;  // shown unchanged; the wrapper takes it over
        SideBarItem group{};
        SideBarTheme theme{};
        std::function<void(const SideBarItem&)> onChildTap{};
        std::function<void(const QString&)> onAdd{};  // none: no "Add item" row
        std::shared_ptr<Clock> clock{};             // none: the system clock
    };

    explicit SideBarOverlayWrapper(Options options, QWidget* parent = nullptr);
    ~SideBarOverlayWrapper() override;

    QWidget* itemView() const { return options_.itemView; }
    // None while no panel is shown.
    SideBarOverlayPanel* panel() const { return panel_; }
    bool isHovering() const { return hovering_; }

    void onPointerEnter();
    void onPointerExit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    // A wrapper that leaves the screen (its bar redrawn) takes its panel with it.
    void hideEvent(QHideEvent* event) override;

private:
    void showOverlay();
    void removeOverlay();
    void addRows(SideBarOverlayPanel& panel);

    Options options_;
    QPointer<SideBarOverlayPanel> panel_;
    bool hovering_ = false;
    std::unique_ptr<ClockTimer> hideTimer_;
};

}  // namespace zt
