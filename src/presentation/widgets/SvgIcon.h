#pragma once

#include "presentation/theming/ThemedWidget.h"

#include <QImage>
#include <optional>

namespace zt {

// An SVG asset fitted in its box (contain, centred) and tinted in source-in mode.
class SvgIcon : public ThemedWidget {
    Q_OBJECT
public:
    struct Options {
        std::optional<double> width;
        std::optional<double> height;
        std::optional<QColor> color;
    };

    explicit SvgIcon(const QString& assetPath, Options options = {}, QWidget* parent = nullptr);
    static SvgIcon* asset(const QString& path, QWidget* parent = nullptr) { return new SvgIcon(path, {}, parent); }

    // Size and colour after the defaults: the surrounding icon style, else 16 px and black.
    QSizeF iconSize() const;
    QColor iconColor() const;
    void setColor(std::optional<QColor> color);

    QSize sizeHint() const override;

    // The asset drawn fitted in a box of that size and tinted; a null image when it cannot be read.
    static QImage render(const QString& assetPath, QSizeF size, const QColor& tint, qreal devicePixelRatio = 1);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString path_;
    Options options_;
};

}  // namespace zt
