#pragma once

#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <functional>

#include "presentation/theming/LocalizedText.h"
#include "presentation/theming/TextStyle.h"
#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/Icons.h"

namespace zt {

namespace OrderTicketIcons {
inline constexpr IconData swap{0xF04E1};
inline constexpr IconData dollar{0xF01C1};
inline constexpr IconData circledT{0xF0C25};
inline constexpr IconData swipeUp{0xF0740};
inline constexpr IconData percent{0xF03F0};
inline constexpr IconData checkCircle{0xF05E0};
inline constexpr IconData cancelCircle{0xF0159};
inline constexpr IconData dot{0xF0765};
inline constexpr IconData boxChecked{0xF0132};
inline constexpr IconData boxEmpty{0xF0131};
}  // namespace OrderTicketIcons

// A filled button with a centred white label of 14 px, an inner margin of 15 px and corners of 3.
class TicketButton : public ThemedWidget {
    Q_OBJECT
public:
    TicketButton(QString text, QColor color, QWidget* parent = nullptr);
    QString text() const { return text_; }
    QColor color() const { return color_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {60, sizeHint().height()}; }

signals:
    void pressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QFont labelFont() const;
    QString text_;
    QColor color_;
};

// One of the ticket's two side buttons: a title over a price, in the side colour when chosen.
class OrderSideButton : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr int buttonWidth = 180;
    static constexpr int buttonHeight = 60;

    OrderSideButton(QString title, bool alignRight, QWidget* parent = nullptr);
    void setPriceText(const QString& text);
    void setChosen(bool chosen, QColor sideColor);
    QString title() const { return title_; }
    QString priceText() const { return price_; }
    bool isChosen() const { return chosen_; }
    QSize sizeHint() const override { return {buttonWidth, buttonHeight}; }

signals:
    void pressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString title_;
    QString price_;
    bool alignRight_;
    bool chosen_ = false;
    QColor sideColor_;
};

// The unit at the right end of an input: its text, the theme gap and an icon of 14 px when
// given; taps with the click cursor.
class TicketUnitControl : public ThemedWidget {
    Q_OBJECT
public:
    TicketUnitControl(QString text, IconData icon, QWidget* parent = nullptr);
    QString text() const { return text_; }
    IconData icon() const { return icon_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString text_;
    IconData icon_;
};

// The on/off box of a take-profit or stop-loss entry.
class TicketCheckBox : public ThemedWidget {
    Q_OBJECT
public:
    explicit TicketCheckBox(bool checked, QWidget* parent = nullptr);
    bool isChecked() const { return checked_; }
    QSize sizeHint() const override { return {20, 25}; }

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool checked_;
};

// Shows one child at a time; a new child fades in over the old one's picture.
class CrossFadeView : public QWidget {
    Q_OBJECT
public:
    static constexpr int fadeMs = 500;

    explicit CrossFadeView(QWidget* parent = nullptr);
    // Replaces the shown child (deleted); with fade, the old picture fades out over the new child.
    void setChild(QWidget* child, bool fade);
    QWidget* child() const { return child_; }
    QVariantAnimation* animation() { return &animation_; }
    bool isFading() const { return animation_.state() == QAbstractAnimation::Running; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Cover;
    QPointer<QWidget> child_;
    Cover* cover_;
    QVariantAnimation animation_;
};

}  // namespace zt
