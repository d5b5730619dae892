/*
 * Shows the network's health as an icon and a localized message at the left of a 20-high bar, and
 * the connectors' notices on one line to its right. rebuild picks the icon, colour and text from
 * the network service's queries, then arms a clock timer for the end of the current problem
 * window; that timer calls rebuild again, so windows chain. Rebuilds come from the constructor,
 * the network mixin's callbacks, the controller's application events and that timer.
 * refreshNotices rebuilds the notice text whenever the board changes. The size hint covers only
 * the status part, and the notice line takes whatever width is left.
 */
#include "pages/home/StatusBar.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "core/notices/NoticeBoard.h"
#include "presentation/ports/AppControllerPort.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/theming/ThemeScope.h"
#include "services/network/NetworkService.h"

namespace zt {

namespace {
constexpr double iconSize = 16;
constexpr double gap = 5;
constexpr double margin = 4;
// The Material palette's red, orange and green.
const QColor red(0xF4, 0x43, 0x36);
const QColor orange(0xFF, 0x98, 0x00);
const QColor green(0x4C, 0xAF, 0x50);
constexpr IconData wifiOff{0xE648};
constexpr IconData wifiOneBar{0xE4CA};
constexpr IconData wifiTwoBars{0xE4D9};
constexpr IconData wifi{0xE63E};
constexpr IconData warningIcon{0xE002};
const QString noticeSeparator = QStringLiteral("  \u00B7  ");
}  // namespace

StatusBar::StatusBar(NetworkService& network, AppControllerPort* controller, NoticeBoard* notices, QWidget* parent)
    : ThemedWidget(parent), network_(network), notices_(notices) {
    // The mixin is seeded as connected before listening starts; the icon and text are still chosen
    // from the network service's own queries in rebuild.
    setNetworkStatus(NetworkServiceStateStatus::connected);
    startNetworkListening(network_);
    // The controller is optional; without one, only network callbacks and the window timer rebuild
    // the bar.
    if (controller) connect(controller, &AppControllerPort::applicationEvent, this, &StatusBar::rebuild);
    if (notices) connect(notices, &NoticeBoard::changed, this, &StatusBar::refreshNotices);
    setFixedHeight(barHeight);
    // Both parts are computed once here so the first paint already has an icon, a text and a
    // notice line.
    rebuild();
    refreshNotices();
}

void StatusBar::refreshNotices() {
    // notices_ is a QPointer, so a missing or destroyed board gives an empty list, an empty line
    // and an empty notice rect.
    const QStringList texts = notices_ ? notices_->texts() : QStringList();
    // For instance, the notices "A" and "B" give "A  ·  B" on the bar and "A\nB" in the tooltip.
    noticeText_ = texts.join(noticeSeparator);
    setToolTip(texts.join(QLatin1Char('\n')));
    updateGeometry();
    update();
}

// Listening stops here so no network callback reaches rebuild while the bar is being destroyed.
StatusBar::~StatusBar() { stopNetworkListening(); }

void StatusBar::rebuild() {
    // Counts every rebuild, whatever triggered it; rebuildCount() exposes it.
    ++rebuildCount_;
    const auto show = [this](IconData icon, const QColor& color, TextId text) {
        icon_ = icon;
        color_ = color;
        text_ = text;
    };
    // The first that holds wins.
    if (!network_.isOnline())
        show(wifiOff, red, TextId::networkDisconnected);
    else if (!network_.isStable())
        show(wifiOneBar, orange, TextId::networkUnstable);
    else if (!network_.isSlow())
        show(wifiTwoBars, orange, TextId::networkSlow);
    else if (!network_.isErrorsDetected())
        show(wifiTwoBars, orange, TextId::networkCommunicationIssues);
    else
        show(wifi, green, TextId::networkConnected);
    // The message's width changes with its text, and sizeHint follows it.
    updateGeometry();
    scheduleWindowEnd();
    update();
}

void StatusBar::scheduleWindowEnd() {
    // Dropping the old timer first keeps at most one window timer alive; offline or with no
    // window, none is left and isWindowTimerRunning() is false.
    windowTimer_.reset();
    // Offline, the next connectivity event rebuilds the bar; online, a problem shown ends with
    // its window.
    if (!network_.isOnline()) return;
    const std::optional<qint64> end = network_.nextQuietMs();
    if (!end) return;
    // The delay is the window's end minus the clock's now: an end of 15000 at now 12000 waits 3000
    // ms, and an end already past gives 0.
    const auto delay = std::chrono::milliseconds(std::max<qint64>(0, *end - network_.clock()->nowMs()));
    windowTimer_ = network_.clock()->startTimer(delay, [this] { rebuild(); });
}

// Resolved on every call, so a change of language shows at the next paint without a rebuild.
QString StatusBar::statusText() const { return appLocalizationsOf(this).text(text_); }

// The x where the status text ends: with a 60-pixel message, 4 + 10 + 16 + 60 + 4 = 94, which is
// the text's end at 90 plus 4 of slack.
double StatusBar::statusRight() const {
    const QFontMetrics metrics(ThemeManager::defaultTextStyle().font());
    return margin + 2 * gap + iconSize + metrics.horizontalAdvance(statusText()) + 4;
}

QSize StatusBar::sizeHint() const {
    // The notice line takes what room is left; it never widens the bar.
    return {static_cast<int>(statusRight() + margin), barHeight};
}

// The line starts 15 pixels after the status and ends 9 before the right edge; on a 300-wide bar
// with statusRight 94 that is 109 to 291. A space narrower than the icon plus a gap (21) gives an
// empty rect, and nothing is painted.
QRect StatusBar::noticeRect() const {
    if (noticeText_.isEmpty()) return {};
    const double left = statusRight() + 3 * gap;
    const double right = width() - margin - gap;
    if (right - left < iconSize + gap) return {};
    return QRectF(left, 0, right - left, height()).toAlignedRect();
}

void StatusBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), ApplicationTheme::panelOrLevel(this, PanelThemeLevel::level1).qbackground());
    // Content is inset only horizontally; icons and text are centred over the bar's full height.
    const QRectF content = QRectF(rect()).adjusted(margin, 0, -margin, 0);
    const QRectF iconRect(content.left() + gap, content.top(), iconSize, content.height());
    paintIcon(painter, icon_, iconRect, iconSize, color_);
    const TextStyle style = ThemeManager::defaultTextStyle();
    painter.setFont(style.font());
    painter.setPen(style.qcolor());
    const QRectF textRect(iconRect.right() + gap, content.top(), content.right() - iconRect.right() - gap,
                          content.height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, statusText());

    const QRect notice = noticeRect();
    if (notice.isEmpty()) return;
    // The warning icon sits at the notice rect's left edge, and the text runs from one gap after
    // it to the rect's right edge.
    const QRectF warningRect(notice.left(), content.top(), iconSize, content.height());
    paintIcon(painter, warningIcon, warningRect, iconSize, orange);
    painter.setFont(style.font());
    painter.setPen(style.qcolor());
    const QRectF lineRect(warningRect.right() + gap, content.top(), notice.right() - warningRect.right() - gap,
                          content.height());
    // Eliding to the line's width keeps the text inside the notice rect, whatever the number of
    // notices.
    const QString line = QFontMetrics(style.font()).elidedText(noticeText_, Qt::ElideRight, int(lineRect.width()));
    painter.drawText(lineRect, Qt::AlignLeft | Qt::AlignVCenter, line);
}

}  // namespace zt
