#pragma once

#include "presentation/theming/LocalizedText.h"
#include "presentation/theming/ThemedWidget.h"

#include <optional>

namespace zt {

// The kind of a notice: a name and its colour.
struct ContentType {
    QString name;
    QColor color;
    static ContentType failure() { return {QStringLiteral("failure"), QColor::fromRgba(0xFFC72C41)}; }
};

// The red notice panel: a coloured box with bubbles in its bottom-left corner, an optional
// title and a message.
class InfoPanel : public ThemedWidget {
    Q_OBJECT
public:
    InfoPanel(std::optional<LocalizedText> title, LocalizedText message, ContentType type = ContentType::failure(),
              double height = 50, QWidget* parent = nullptr);

    QString title() const { return title_ ? title_->resolve(this) : QString(); }
    QString message() const { return message_.resolve(this); }
    void setMessage(LocalizedText message);
    QColor bubbleColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<LocalizedText> title_;
    LocalizedText message_;
    ContentType type_;
    double height_;
};

}  // namespace zt
