#pragma once

#include <QVariantAnimation>

#include "presentation/theming/LocalizedText.h"
#include "presentation/theming/ThemedWidget.h"

namespace zt {

// A gadget's error or not-connected view: a link-off icon twice the panel's icon size, centred,
// and beside it the message in the default title style; the icon alone in less than 300 pixels.
class GadgetErrorView : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr int textMinWidth = 300;

    explicit GadgetErrorView(LocalizedText message, QWidget* parent = nullptr);

    QString message() const { return message_.resolve(this); }
    bool showsText() const { return width() >= textMinWidth; }
    double iconSize() const;
    // Where the icon and the text are painted now; the text's is empty when only the icon shows.
    QRectF iconRect() const;
    QRectF textRect() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double textWidth() const;

    LocalizedText message_;
};

// A gadget's progress view: a circular indicator, centred, turning once a second while shown.
class GadgetProgressView : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr double indicatorSize = 28;

    explicit GadgetProgressView(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override { return {1, 1}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation turn_;
};

}  // namespace zt
