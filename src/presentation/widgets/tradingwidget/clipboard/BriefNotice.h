#pragma once

#include <QLabel>
#include <chrono>
#include <memory>

#include "core/system/Clock.h"

namespace zt {

// A one-line message on a coloured band at the bottom of a window, closed after a while.
class BriefNotice : public QLabel {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds duration{2000};
    static inline const QColor errorColor{0xF4, 0x43, 0x36};

    // Shows the message over the window of the view; nothing when the view is not shown.
    static BriefNotice* show(QWidget* view, const QString& message, const QColor& background, Clock& clock);

private:
    BriefNotice(const QString& message, const QColor& background, QWidget* window);
    void place();

    std::unique_ptr<ClockTimer> timer_;
};

}  // namespace zt
