#pragma once

#include <QWidget>

namespace zt {

// Base of the views painted to the theme: they read the theme and texts when they lay out and
// paint, and refresh when the scope above changes its theme or language.
class ThemedWidget : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    bool event(QEvent* event) override;
    // Called when the theme or the language changes; the default re-lays out and repaints.
    virtual void appearanceChanged();
};

}  // namespace zt
