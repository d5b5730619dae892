#pragma once

#include <functional>

#include "presentation/theming/ThemedWidget.h"

namespace zt {

class TextView;

// A button with an outline in the text colour of its panel and a hover shade.
class OutlinedButton : public ThemedWidget {
    Q_OBJECT
public:
    OutlinedButton(QString text, std::function<void()> onPressed, QWidget* parent = nullptr);

    QString text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString text_;
    std::function<void()> onPressed_;
    bool hovered_ = false;
};

// The no-connection view: in its centre the text "Communication issue, please check your
// network connection.", a gap of 20 pixels and the button "Try to reconnect", which runs the
// retry action. Both texts are English in every language.
class NoConnectionState : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr const char* message = "Communication issue, please check your network connection.";
    static constexpr const char* retryText = "Try to reconnect";

    explicit NoConnectionState(std::function<void()> onRetry, QWidget* parent = nullptr);

    TextView* messageView() const { return message_; }
    OutlinedButton* retryButton() const { return retry_; }

private:
    TextView* message_;
    OutlinedButton* retry_;
};

}  // namespace zt
