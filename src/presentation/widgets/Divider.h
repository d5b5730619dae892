#pragma once

#include "presentation/theming/ThemedWidget.h"

namespace zt {

// A horizontal divider in the divider style of the surrounding panel.
class Divider : public ThemedWidget {
    Q_OBJECT
public:
    explicit Divider(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace zt
