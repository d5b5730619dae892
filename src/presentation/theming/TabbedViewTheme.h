#pragma once

#include "presentation/theming/TabbedViewThemeData.h"

#include <QWidget>

namespace zt {

// Gives its theme data to every tabbed view below it. The views read it when they lay out and
// paint; a new value that is not equal to the old one makes them refresh.
class TabbedViewTheme : public QWidget {
    Q_OBJECT
public:
    explicit TabbedViewTheme(TabbedViewThemeData data, QWidget* parent = nullptr);

    // The content fills the theme's widget.
    void setChild(QWidget* child);
    QWidget* child() const { return child_; }

    const TabbedViewThemeData& data() const { return data_; }
    void setData(const TabbedViewThemeData& data);

    // The data of the nearest theme above the widget, else the Classic theme, built once.
    static const TabbedViewThemeData& of(const QWidget* context);
    static const TabbedViewThemeData& classic();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TabbedViewThemeData data_;
    QWidget* child_ = nullptr;
};

}  // namespace zt
