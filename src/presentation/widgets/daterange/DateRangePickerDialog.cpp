/*
 * Shows the date-range picker as a modal dialog and lets a coroutine wait for how it closed.
 * showDateRangePickerDialog finds the host layer, covers it with a DateRangePickerRoute, builds a
 * DateRangePickerDialog inside the route and suspends on a DialogWait that the route and the
 * awaiter share. The Ok and Cancel buttons, a tap outside and Escape all call
 * DateRangePickerDialog::finish, whose finished signal reaches DialogWait::complete; destroying
 * the route also calls complete. complete keeps the first result it gets and resumes the waiting
 * coroutine. The dialog keeps the pending range that the picker reports and rebuilds its footer on
 * each change, so the footer's Ok button carries the latest range.
 */
#include "presentation/widgets/daterange/DateRangePickerDialog.h"

#include "core/log/LogService.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/daterange/DateRangePickerWidget.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <coroutine>

namespace zt {

namespace {

// The corner radius of the panel; each shadow layer adds its own growth to this radius.
constexpr double panelRadius = 5;
// The height of the band between the picker and the footer. The layout reserves it as spacing, and
// paintEvent fills the same strip.
constexpr int pickerBorder = 2;

// The outcome of one opened dialog and the coroutine waiting for it.
struct DialogWait {
    // Set at most once. A later complete, such as the route's destructor running after finish,
    // finds it set and does nothing, so the coroutine resumes only once.
    std::optional<DateRangePickerResult> result;
    std::coroutine_handle<> waiting;

    void complete(const DateRangePickerResult& r) {
        if (result) return;
        result = r;
        // The handle is cleared before resume, so a complete reached again during the resume finds
        // no handle. If no coroutine waits yet, the stored result is picked up by await_ready
        // instead.
        if (auto handle = std::exchange(waiting, {})) handle.resume();
    }
};

struct DialogAwaiter {
    std::shared_ptr<DialogWait> wait;
    // When the dialog closed before the co_await, the coroutine does not suspend and reads the
    // result at once.
    bool await_ready() const noexcept { return wait->result.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) noexcept { wait->waiting = handle; }
    DateRangePickerResult await_resume() const { return *wait->result; }
};

// The modal layer over the whole window (the scope that covers it): the barrier colour, the dialog on it at its place, and
// every tap outside the dialog closes it with no result.
class DateRangePickerRoute : public QWidget {
public:
    // The route is a child of the host and is sized to the host's rect, so it covers the host and
    // takes every mouse event over it.
    DateRangePickerRoute(QWidget* window, QColor barrier, QPoint globalPosition, std::shared_ptr<DialogWait> wait)
        : QWidget(window), barrier_(barrier), position_(globalPosition), wait_(std::move(wait)) {
        // The route needs keyboard focus to get Escape; open calls setFocus after show.
        setFocusPolicy(Qt::StrongFocus);
        setGeometry(window->rect());
    }
    ~DateRangePickerRoute() override {
        // A window closed under the dialog ends the wait too.
        wait_->complete({});
    }

    // Shows the dialog, built as a child of the route so that it reads the window's theme.
    void open(DateRangePickerDialog* dialog) {
        dialog_ = dialog;
        // The route hides, then is deleted on a later event loop turn. complete runs last because
        // resuming the coroutine runs the caller's code inside this slot.
        connect(dialog_, &DateRangePickerDialog::finished, this, [this](const DateRangePickerResult& result) {
            hide();
            deleteLater();
            wait_->complete(result);
        });
        // Watches the host so that place runs again whenever the host is resized.
        parentWidget()->installEventFilter(this);
        place();
        show();
        raise();
        setFocus();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize && dialog_) place();
        // Returns false so the host still handles its own resize.
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        // With the default transparent barrier (alpha 0) nothing is painted, and the window shows
        // through.
        if (barrier_.alpha() > 0) QPainter(this).fillRect(rect(), barrier_);
    }
    // Accepting the press here, and the wheel below, stops it from propagating to the host
    // beneath.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        // The point and the dialog's geometry are both in route coordinates. The geometry includes
        // the shadow margin, so a tap on the shadow counts as inside.
        if (dialog_ && !dialog_->geometry().contains(event->position().toPoint())) dialog_->finish({});
    }
    void wheelEvent(QWheelEvent* event) override { event->accept(); }
    void keyPressEvent(QKeyEvent* event) override {
        event->accept();
        // Every key is swallowed while the dialog is open; only Escape closes it.
        if (event->key() == Qt::Key_Escape && dialog_) dialog_->finish({});
    }

private:
    // Example: position (300, 200), route at global (0, 0) and 800x600, dialog 400x350. topLeft is
    // (292, 192), the limits are 400 and 250, so it stays there and the panel's corner lands on
    // (300, 200). A 900-wide dialog gives max(0, -100) = 0, so x becomes 0.
    void place() {
        setGeometry(parentWidget()->rect());
        dialog_->adjustSize();
        const QSize size = dialog_->size();
        // Moves the widget back by the shadow margin so that the panel, not the shadow area,
        // starts at the requested point.
        QPoint topLeft = mapFromGlobal(position_) - QPoint(DateRangePickerDialog::shadowMargin,
                                                           DateRangePickerDialog::shadowMargin);
        topLeft.setX(std::clamp(topLeft.x(), 0, std::max(0, width() - size.width())));
        topLeft.setY(std::clamp(topLeft.y(), 0, std::max(0, height() - size.height())));
        dialog_->move(topLeft);
    }

    QColor barrier_;
    QPoint position_;
    DateRangePickerDialog* dialog_ = nullptr;
    std::shared_ptr<DialogWait> wait_;
};

// The layer that holds the route: the outermost theme scope around the context within its window,
// which covers the window and carries its language, else the window itself.
QWidget* routeHost(QWidget* context) {
    // Walks outward through the ThemeScope ancestors that are in the context's window, and each
    // one becomes the host. The loop stops after a scope that is the window itself, or at one in
    // another window. With no scope at all, the host is the window.
    QWidget* window = context->window();
    QWidget* host = window;
    for (ThemeScope* scope = ThemeScope::of(context); scope && scope->window() == window;
         scope = scope == window ? nullptr : ThemeScope::of(scope->parentWidget()))
        host = scope;
    return host;
}

}  // namespace

DateRangePickerDialog::DateRangePickerDialog(const DateRangePickerBuilder& pickerBuilder,
                                             DateRangePickerFooterBuilder footerBuilder, QWidget* parent)
    : ThemedWidget(parent), footerBuilder_(std::move(footerBuilder)) {
    // Without a footer builder, the default footer is built from the pending range.
    if (!footerBuilder_)
        footerBuilder_ = [](QWidget* parent, const std::optional<DateRange>& range) {
            return new DateRangePickerDialogFooter(range, parent);
        };
    column_ = new QVBoxLayout(this);
    const int m = shadowMargin;
    // The margins leave shadowMargin on every side for the shadow, which paintEvent draws outside
    // panelRect.
    column_->setContentsMargins(m, m, m, m);
    column_->setSpacing(0);
    if (pickerBuilder)
        picker_ = pickerBuilder(this, [this](const std::optional<DateRange>& range) { setPending(range); });
    // A missing builder, or one that returns null, gets an empty placeholder. This keeps picker_
    // non-null, because paintEvent reads its geometry.
    if (!picker_) picker_ = new QWidget(this);
    // Only a DateRangePickerWidget gives a starting range; with any other picker, nothing is
    // pending until it reports a range.
    if (auto* picker = qobject_cast<DateRangePickerWidget*>(picker_)) pending_ = picker->dateRange();
    column_->addWidget(picker_, 0, Qt::AlignRight);
    column_->addSpacing(pickerBorder);
    rebuildFooter();
}

// Walks up the parents, starting with the widget itself. The footer's buttons use this to reach
// their dialog.
DateRangePickerDialog* DateRangePickerDialog::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* dialog = qobject_cast<DateRangePickerDialog*>(const_cast<QWidget*>(w))) return dialog;
    return nullptr;
}

QRect DateRangePickerDialog::panelRect() const {
    return rect().marginsRemoved(QMargins(shadowMargin, shadowMargin, shadowMargin, shadowMargin));
}

void DateRangePickerDialog::finish(const DateRangePickerResult& result) {
    // Only the first finish emits. An Escape or outside tap that arrives after Ok does not produce
    // a second result.
    if (finished_) return;
    finished_ = true;
    emit finished(result);
}

void DateRangePickerDialog::setPending(const std::optional<DateRange>& range) {
    pending_ = range;
    rebuildFooter();
}

void DateRangePickerDialog::rebuildFooter() {
    // The new footer is built before the old one is removed, so it takes the slot the old one
    // held.
    QWidget* footer = footerBuilder_(this, pending_);
    if (footer_) {
        // replaceWidget returns the old widget's layout item, which the caller owns. The old
        // footer is hidden now and deleted on a later event loop turn.
        delete column_->replaceWidget(footer_, footer);  // the old widget's layout item
        footer_->hide();
        footer_->deleteLater();
    } else {
        // The first build appends the footer below the border spacing.
        column_->addWidget(footer, 0, Qt::AlignRight);
    }
    footer_ = footer;
    // Reparenting makes the footer a child of the dialog even if the builder made it without a
    // parent.
    footer_->setParent(this);
    footer_->show();
    update();
}

void DateRangePickerDialog::appearanceChanged() {
    // The footer's colours are taken when it is built.
    rebuildFooter();
    ThemedWidget::appearanceChanged();
}

void DateRangePickerDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = panelRect();
    // Shadow: black at 20 %, offset (0, 2), blur 4, spread 2.
    painter.setPen(Qt::NoPen);
    // Four layers are drawn from the largest to the smallest, each moved down by 2. For i = 4..1,
    // alpha is 10, 12, 17, 25 (integer division of 51) and grow is 4, 3.5, 3, 2.5. The overlaps
    // darken toward the panel, and the lowest edge (6 px) stays inside the 8 px margin.
    for (int i = 4; i >= 1; --i) {
        painter.setBrush(QColor(0, 0, 0, 51 / (i + 1)));
        const double grow = 2 + i * 0.5;
        painter.drawRoundedRect(panel.adjusted(-grow, -grow + 2, grow, grow + 2), panelRadius + grow,
                                panelRadius + grow);
    }
    // The panel is painted over the shadow layers, so only the shadow's rim shows.
    painter.setBrush(ApplicationTheme::panelOf(this, PanelThemeLevel::level2).qbackground());
    painter.drawRoundedRect(panel, panelRadius, panelRadius);
    // The border under the picker.
    const QRect pickerBox = picker_->geometry();
    // The strip starts one pixel below the picker, because QRect::bottom is inclusive, and it
    // fills the pickerBorder spacing.
    painter.fillRect(QRectF(panel.left(), pickerBox.bottom() + 1, panel.width(), pickerBorder), QColor(128, 128, 128, 51));
}

DateRangePickerDialogFooter::DateRangePickerDialogFooter(std::optional<DateRange> selectedDateRange, QWidget* parent)
    : ThemedWidget(parent), selected_(std::move(selectedDateRange)) {
    const PanelThemeData& accent = ApplicationTheme::panelOf(this, PanelThemeLevel::accent);
    // The buttons' text takes the accent panel's background colour and the buttons have no
    // background fill. The same style is used on hover, so hover leaves the text unchanged.
    const TextStyle style = accent.normal.withColor(accent.backgroundColor);
    auto button = [&](TextId text, bool accept) {
        ClickableItemOptions options;
        options.text = text;
        options.textStyle = style;
        options.hoverTextStyle = style;
        options.backgroundColor = Color{};
        options.paddingh = 8;
        // Ok sends accepted with selected_, the range this footer was built with. This is the
        // latest pending range, because every change rebuilds the footer. Cancel sends not
        // accepted with no range. Outside a dialog, a tap does nothing.
        options.onTap = [this, accept](QPointF) {
            if (DateRangePickerDialog* dialog = DateRangePickerDialog::of(this))
                dialog->finish({accept, accept ? selected_ : std::nullopt});
        };
        return new ClickableItem(std::move(options), this);
    };
    cancel_ = button(TextId::cancel, false);
    ok_ = button(TextId::ok, true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    row->addStretch(1);
    row->addWidget(cancel_);
    row->addWidget(ok_);
}

QCoro::Task<DateRangePickerResult> showDateRangePickerDialog(QColor barrierColor,
                                                            DateRangePickerBuilder pickerBuilder, QWidget* context,
                                                            DateRangePickerFooterBuilder footerBuilder,
                                                            QPoint position) {
    // The wait is shared by the route, which completes it, and the awaiter, which reads it.
    auto wait = std::make_shared<DialogWait>();
    QWidget* window = context ? routeHost(context) : nullptr;
    // Without a context, a host or a picker builder, the result is at once not accepted with no
    // range.
    if (!window || !pickerBuilder) co_return DateRangePickerResult{};
    // The host owns the route as a Qt child; the route deletes itself once the dialog finishes.
    auto* route = new DateRangePickerRoute(window, barrierColor, position, wait);
    route->open(new DateRangePickerDialog(pickerBuilder, std::move(footerBuilder), route));
    // A named awaiter: g++ 12 destroys a temporary awaiter twice.
    DialogAwaiter awaiter{wait};
    const DateRangePickerResult result = co_await awaiter;
    co_return result;
}

// With no widgetContext the result is at once not accepted with no range.
QCoro::Task<DateRangePickerResult> showDateRangePickerDialogOnWidget(DateRangePickerOnWidgetOptions options) {
    if (!options.widgetContext) co_return DateRangePickerResult{};
    QWidget* context = options.context ? options.context : options.widgetContext;
    // The default delta (0, 60) puts the panel's corner 60 pixels below the widget's global
    // top-left corner.
    const QPoint position = options.widgetContext->mapToGlobal(QPoint(0, 0)) + options.delta;
    QCoro::Task<DateRangePickerResult> dialog = showDateRangePickerDialog(
        options.barrierColor, std::move(options.pickerBuilder), context, std::move(options.dialogFooterBuilder), position);
    const DateRangePickerResult result = co_await dialog;
    co_return result;
}

}  // namespace zt
