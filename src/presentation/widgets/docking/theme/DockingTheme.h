#pragma once

#include <QEvent>
#include <QWidget>

#include "presentation/theming/DockingThemeData.h"

namespace zt {

// Sent to every view below a DockingTheme whose data changed (by the data's equality).
class DockingThemeChangeEvent : public QEvent {
public:
    DockingThemeChangeEvent() : QEvent(eventType()) {}
    static QEvent::Type eventType();
};

// Provides docking theme data to the views below it; the content fills it.
class DockingTheme : public QWidget {
public:
    explicit DockingTheme(DockingThemeData data, QWidget* parent = nullptr);

    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

    const DockingThemeData& data() const { return data_; }
    // Takes the new data; tells the views below when it differs from the old one.
    void setData(const DockingThemeData& data);

    // The data of the nearest DockingTheme at or above the widget, else a default made once
    // (icon size 14).
    static const DockingThemeData& of(const QWidget* widget);

private:
    DockingThemeData data_;
    QWidget* content_ = nullptr;
};

}  // namespace zt
