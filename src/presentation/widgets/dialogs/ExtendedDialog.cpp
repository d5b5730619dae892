/*
 * Shows a frameless, translucent, application-modal dialog laid over the root window. It paints a
 * barrier colour across the root and draws a movable box holding a level-1 panel. The panel holds
 * a title or a spacer, a content box, a close button at the top right and an overlaid row of keyed
 * actions. `showModal` returns a task that waits on a completer. `done()` completes it with the
 * accepted value or nullopt, and the destructor completes it too. After `done()` the dialog
 * deletes itself. Action changes made through the scope are deferred to the event loop. The dialog
 * follows the root's moves and resizes through event filters. The box is centred on first show and
 * then keeps its position in `state_`, including after drags.
 */
#include "presentation/widgets/dialogs/ExtendedDialog.h"

#include "core/log/LogService.h"
#include "presentation/ports/DialogHostPort.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/WindowBlending.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetItem>
#include <cmath>
#include <stdexcept>

namespace zt {

namespace {

constexpr double titleStripHeight = 20;
constexpr double titleGap = 15;
constexpr int closeButtonHeight = 16;
// Room kept at the right of the title for the close button and a gap.
constexpr int titleClearance = 28;

// The level-1 panel of a dialog: its background with the theme's corner radius.
class DialogPanel : public PanelTheme {
public:
    DialogPanel() : PanelTheme(PanelThemeLevel::level1) {
        // The dialog margin is applied inside the panel too, around its child.
        const int m = static_cast<int>(ExtendedDialog::margin);
        layout()->setContentsMargins(m, m, m, m);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Only the panel background is painted; the child draws itself.
        paintPanelBox(painter, QRectF(rect()), panel(), ApplicationTheme::of(this));
    }
};

}  // namespace

// The box of fixed width that holds the content.
class ExtendedDialog::ContentBox : public QWidget {
public:
    ContentBox(QWidget* child, const ExtendedDialogOptions& options)
        : width_(options.width), height_(options.height), wrap_(options.wrapContent), child_(child) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The box takes ownership of the content widget.
        child_->setParent(this);
        // The filter sees the child's `LayoutRequest`, so the box resizes when the content's
        // layout changes.
        child_->installEventFilter(this);
    }

    QSize sizeHint() const override {
        // A fixed height from the options wins; otherwise the child's height is used. Sizes are
        // rounded up, so a 300.4 px width becomes 301.
        const double h = height_ ? *height_ : childHeight();
        return {static_cast<int>(std::ceil(width_)), static_cast<int>(std::ceil(h))};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent*) override { placeChild(); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == child_ && event->type() == QEvent::LayoutRequest) {
            // `updateGeometry` makes the parent layout ask for the new size hint; the child is
            // then placed in the current rect.
            updateGeometry();
            placeChild();
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    // Wrapped content keeps its own width unless it grows; otherwise it takes the box.
    double childWidth() const {
        if (!wrap_) return width_;
        QWidgetItem item(child_);
        if (item.expandingDirections() & Qt::Horizontal) return width_;
        // With a box width of 300, a child hinting 180 gets 180, and one hinting 400 is held to
        // 300.
        return std::min(width_, static_cast<double>(item.sizeHint().width()));
    }
    double childHeight() const {
        QWidgetItem item(child_);
        const int w = static_cast<int>(wrap_ ? childWidth() : width_);
        // Height-for-width lets wrapped text report the height it needs at the width it actually
        // gets.
        if (item.hasHeightForWidth()) return item.heightForWidth(w);
        return item.sizeHint().height();
    }
    void placeChild() {
        if (!wrap_) {
            child_->setGeometry(rect());
            return;
        }
        const int w = static_cast<int>(childWidth());
        // Wrapped content never goes taller than the box. With a fixed height of 200 and a child
        // needing 120, the child gets 120; without a fixed height it gets the box's full height.
        const int h = std::min(height(), static_cast<int>(std::ceil(childHeight())));
        child_->setGeometry(0, 0, w, height_ ? h : height());
    }

    double width_;
    std::optional<double> height_;
    bool wrap_;
    QWidget* child_;
};

// ---- action scope

void ExtendedDialogActionScope::addAction(const QString& key, QWidget* view) {
    // Adding an action is deferred to the event loop, with the dialog as context. It is skipped
    // when the dialog or the view has been destroyed in the meantime.
    QPointer<ExtendedDialog> dialog(dialog_);
    QPointer<QWidget> guarded(view);
    QTimer::singleShot(0, dialog_, [dialog, key, guarded] {
        if (dialog && guarded) dialog->setAction(key, guarded);
    });
}

void ExtendedDialogActionScope::removeAction(const QString& key) {
    QPointer<ExtendedDialog> dialog(dialog_);
    // Removal is deferred the same way, so calls queued in order take effect in order.
    QTimer::singleShot(0, dialog_, [dialog, key] {
        if (dialog) dialog->removeActionNow(key);
    });
}

ExtendedDialogActionScope* ExtendedDialogActionScope::of(const QWidget* context) {
    ExtendedDialog* dialog = ExtendedDialog::of(context);
    // Gives null when the context has no dialog among its ancestors.
    return dialog ? &dialog->actionScope() : nullptr;
}

// ---- dialog

ExtendedDialog::ExtendedDialog(QWidget* child, ExtendedDialogOptions options, QWidget* root)
    : QDialog(root, Qt::Dialog | Qt::FramelessWindowHint), options_(std::move(options)), scope_(this),
      root_(root), child_(child), blends_(WindowBlending::available()) {
    // The translucent background lets the barrier's alpha show the root through.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowModality(Qt::ApplicationModal);
    buildPanel();
    // The fade runs from the drag opacity back to fully opaque and drives the box's opacity on
    // each step.
    fade_.setStartValue(dragOpacity);
    fade_.setEndValue(1.0);
    fade_.setDuration(fadeMs);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setBoxOpacity(v.toDouble()); });
    if (root_) {
        root_->installEventFilter(this);
        // The root's top-level window is watched too, because moving the window moves the root on
        // screen without moving the root within its window.
        if (root_->window() != root_.data()) root_->window()->installEventFilter(this);
    }
    followRoot();
}

ExtendedDialog::~ExtendedDialog() {
    // An awaiting caller gets nullopt when the dialog is destroyed before `done()` has completed
    // it.
    completer_.complete(std::nullopt);
    if (root_) {
        root_->removeEventFilter(this);
        root_->window()->removeEventFilter(this);
    }
}

void ExtendedDialog::buildPanel() {
    box_ = new QWidget(this);
    box_->installEventFilter(this);
    auto* boxLayout = new QVBoxLayout(box_);
    const int m = static_cast<int>(margin);
    boxLayout->setContentsMargins(m, m, m, m);
    // `SetFixedSize` keeps the box exactly at its contents' size, which `place()` relies on.
    boxLayout->setSizeConstraint(QLayout::SetFixedSize);
    panel_ = new DialogPanel();
    boxLayout->addWidget(panel_);

    body_ = new QWidget();
    body_->installEventFilter(this);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (options_.title) {
        // The title keeps clear of the close button at its right.
        auto* titleRow = new QWidget();
        auto* titleLayout = new QHBoxLayout(titleRow);
        titleLayout->setContentsMargins(0, 0, titleClearance, 0);
        titleLayout->addWidget(new TextView(*options_.title, [](const QWidget*) {
            return ThemeManager::defaultTitleTextStyle();
        }));
        column->addWidget(titleRow);
    } else {
        // Without a title, a spacer of the title strip's height takes its place.
        column->addSpacing(static_cast<int>(titleStripHeight));
    }
    column->addSpacing(static_cast<int>(titleGap));
    contentBox_ = new ContentBox(child_, options_);
    column->addWidget(contentBox_);
    static_cast<PanelTheme*>(panel_)->setChild(body_);

    // The action row and the close button are children of the body but stay out of its column
    // layout. `placeOverlays` positions them over the body's top edge.
    actionRow_ = new QWidget(body_);
    actionLayout_ = new QHBoxLayout(actionRow_);
    actionLayout_->setContentsMargins(0, 0, 0, 0);
    actionLayout_->setSpacing(0);
    actionLayout_->setSizeConstraint(QLayout::SetFixedSize);
    ClickableItemOptions close;
    close.height = closeButtonHeight;
    close.leftIcon = Icons::close;
    close.backgroundColor = colorFromArgb(0x00000000);
    close.onTap = [this](QPointF) { onCloseButton(); };
    closeButton_ = new ClickableItem(close, body_);
    placeOverlays();
}

QCoro::Task<std::optional<QVariant>> ExtendedDialog::showModal() {
    // The dialog is matched to the root's current geometry before it appears.
    followRoot();
    // Application modal, as open() would make it window modal only.
    show();
    // The returned task resumes when the completer is completed, by `done()` or by the destructor.
    return awaitOutcome(completer_.future());
}

QCoro::Task<std::optional<QVariant>> ExtendedDialog::awaitOutcome(
    Completer<std::optional<QVariant>>::Awaiter outcome) {
    co_return co_await outcome;
}

void ExtendedDialog::closeWith(const QVariant& value) {
    // `result_` is stored before `accept()`, so `done(Accepted)` can hand it to the completer.
    result_ = value;
    accept();
}

void ExtendedDialog::dismiss() { reject(); }

void ExtendedDialog::done(int result) {
    // Only the first `done()` counts, so a second close while deletion is pending is ignored.
    if (completer_.isCompleted()) return;
    // A rejection gives nullopt even when a value had been stored.
    completer_.complete(result == Accepted ? result_ : std::nullopt);
    QDialog::done(result);
    // The dialog deletes itself; anything still pointing at it has to go through a `QPointer`, as
    // the scope's deferred calls do.
    deleteLater();
}

std::vector<QWidget*> ExtendedDialog::actionViews() const {
    std::vector<QWidget*> views;
    for (int i = 0; i < actionLayout_->count(); ++i)
        if (QWidget* w = actionLayout_->itemAt(i)->widget()) views.push_back(w);
    return views;
}

void ExtendedDialog::setAction(const QString& key, QWidget* view) {
    for (auto& [name, existing] : state_.actions) {
        if (name != key) continue;
        // An existing key keeps its place: the same view is a no-op, and a new view replaces the
        // old one at the same layout index.
        if (existing == view) return;
        const int index = existing ? actionLayout_->indexOf(existing) : -1;
        discardAction(existing);
        existing = view;
        view->setParent(actionRow_);
        view->show();
        // An index of -1 (no previous view, or one not in the layout) appends the view instead.
        actionLayout_->insertWidget(index >= 0 ? index : actionLayout_->count(), view);
        placeOverlays();
        return;
    }
    state_.actions.emplace_back(key, view);
    view->setParent(actionRow_);
    view->show();
    actionLayout_->addWidget(view);
    placeOverlays();
}

void ExtendedDialog::discardAction(QWidget* view) {
    if (!view) return;
    // The view leaves the layout and is hidden at once, but deletion is deferred, so it can be
    // removed from inside its own event handler.
    actionLayout_->removeWidget(view);
    view->hide();
    view->deleteLater();
}

void ExtendedDialog::removeActionNow(const QString& key) {
    for (auto it = state_.actions.begin(); it != state_.actions.end(); ++it) {
        if (it->first != key) continue;
        discardAction(it->second);
        state_.actions.erase(it);
        placeOverlays();
        return;
    }
}

QWidget* ExtendedDialog::contentBox() const { return contentBox_; }

// With no effect installed, the box is fully opaque.
double ExtendedDialog::boxOpacity() const { return opacity_ ? opacity_->opacity() : 1.0; }

void ExtendedDialog::setBoxOpacity(double opacity) {
    if (opacity >= 1.0) {
        // At full opacity the effect is removed, which deletes it in Qt, so the pointer is
        // cleared.
        box_->setGraphicsEffect(nullptr);
        opacity_ = nullptr;
        return;
    }
    if (!opacity_) {
        opacity_ = new QGraphicsOpacityEffect(box_);
        box_->setGraphicsEffect(opacity_);
    }
    opacity_->setOpacity(opacity);
}

ExtendedDialog* ExtendedDialog::of(const QWidget* context) {
    // The walk starts at the context itself and goes up through its parent widgets.
    for (const QWidget* w = context; w; w = w->parentWidget())
        if (auto* dialog = qobject_cast<ExtendedDialog*>(const_cast<QWidget*>(w))) return dialog;
    return nullptr;
}

void ExtendedDialog::followRoot() {
    if (!root_) return;
    // The dialog is a top-level window, so it is placed in global coordinates over the root.
    setGeometry(QRect(root_->mapToGlobal(QPoint(0, 0)), root_->size()));
}

void ExtendedDialog::place() {
    // The box keeps the size of its content (fixed-size layout); the place stays when it changes.
    box_->adjustSize();
    const QSize size = box_->size();
    // The bounds are measured only once, on the first placement.
    if (state_.measuredBounds.isEmpty()) state_.measuredBounds = QRectF(QPointF(0, 0), QSizeF(size));
    // A negative left and top mean the box has not been placed yet. It is centred, and `dialogTop`
    // overrides the vertical position. For a 1000 px wide dialog and a 340 px box, left = 330.
    if (state_.left < 0 && state_.top < 0) {
        state_.left = (width() - size.width()) / 2.0;
        state_.top = options_.dialogTop ? *options_.dialogTop : (height() - size.height()) / 2.0;
    }
    // Positions are rounded and clamped at 0, so a box dragged past the top-left edge comes back
    // into view on the next placement.
    box_->move(static_cast<int>(std::lround(std::max(0.0, state_.left))),
               static_cast<int>(std::lround(std::max(0.0, state_.top))));
}

void ExtendedDialog::placeOverlays() {
    if (!body_) return;
    // Activating the layout first makes `adjustSize` see the current actions.
    actionLayout_->activate();
    actionRow_->adjustSize();
    actionRow_->move(0, 0);
    actionRow_->raise();
    closeButton_->adjustSize();
    // The close button sits flush with the body's top-right corner.
    closeButton_->move(body_->width() - closeButton_->width(), 0);
    closeButton_->raise();
}

void ExtendedDialog::showEvent(QShowEvent* event) {
    followRoot();
    QDialog::showEvent(event);
    // The box is placed after the base show handling, once the dialog has taken the root's size.
    place();
    placeOverlays();
}

QColor ExtendedDialog::barrier() const {
    const QColor color = QColor::fromRgba(barrierColor);
    // Without window blending, the barrier colour is mixed over the panel background into an
    // opaque colour.
    if (blends_) return color;
    return opaqueOver(color, ApplicationTheme::panelOf(this, PanelThemeLevel::level1).qbackground());
}

void ExtendedDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Source mode replaces pixels, alpha included, instead of blending over what was there.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), barrier());
}

void ExtendedDialog::mousePressEvent(QMouseEvent* event) {
    // A dismissal needs both the press and the release outside the box, so a drag that starts
    // inside the box and ends outside does not dismiss.
    pressedOutside_ = !box_->geometry().contains(event->position().toPoint());
    event->accept();
}

void ExtendedDialog::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    const bool outside = !box_->geometry().contains(event->position().toPoint());
    if (pressedOutside_ && outside && event->button() == Qt::LeftButton && options_.barrierDismissible) dismiss();
    pressedOutside_ = false;
}

void ExtendedDialog::keyPressEvent(QKeyEvent* event) {
    // When the barrier does not dismiss, Escape takes the close-button path, which includes any
    // async close check. Otherwise `QDialog` handles it.
    if (!options_.barrierDismissible && event->key() == Qt::Key_Escape) {
        event->accept();
        onCloseButton();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Handles mouse events filtered from the box; returning true consumes them so the box can be
// dragged.
bool ExtendedDialog::handleDrag(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (type) {
        case QEvent::MouseButtonPress:
            if (mouse->button() != Qt::LeftButton) return false;
            state_.dragging = true;
            dragStart_ = mouse->globalPosition();
            // The origin is clamped the way `place()` clamps, so the drag starts from where the
            // box is drawn.
            dragOrigin_ = QPointF(std::max(0.0, state_.left), std::max(0.0, state_.top));
            // The fade is stopped so it cannot raise the opacity during the drag; the release
            // restarts it from the drag opacity.
            fade_.stop();
            setBoxOpacity(dragOpacity);
            return true;
        case QEvent::MouseMove: {
            if (!state_.dragging) return false;
            const QPointF delta = mouse->globalPosition() - dragStart_;
            state_.left = dragOrigin_.x() + delta.x();
            state_.top = dragOrigin_.y() + delta.y();
            // During a drag the position is not clamped, so the box can go partly off the dialog.
            box_->move(QPointF(state_.left, state_.top).toPoint());
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (!state_.dragging) return false;
            state_.dragging = false;
            fade_.start();
            return true;
        default: return false;
    }
}

bool ExtendedDialog::eventFilter(QObject* watched, QEvent* event) {
    // A move or resize of the root, or of its window, moves the dialog with it.
    if (root_ && (watched == root_.data() || watched == root_->window()) &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        followRoot();
    if (watched == box_) {
        if (handleDrag(event)) return true;
    }
    // A body resize moves the close button back to the right edge.
    if (watched == body_ && event->type() == QEvent::Resize) placeOverlays();
    return QDialog::eventFilter(watched, event);
}

void ExtendedDialog::onCloseButton() {
    // Without a close handler, the dialog is dismissed at once.
    if (!options_.onCloseAsync) {
        dismiss();
        return;
    }
    // `closing_` ignores repeated closes while a handler is still being awaited.
    if (closing_) return;
    closing_ = true;
    // The coroutine lambda takes its inputs as parameters, not captures: parameters are copied
    // into the coroutine frame, while the temporary lambda object ends with this statement.
    [](QPointer<ExtendedDialog> self, std::function<QCoro::Task<bool>()> ask) -> QCoro::Task<> {
        bool close = false;
        try {
            close = co_await ask();
        } catch (const std::exception& error) {
            // The dialog stays open; the error goes to the log.
            LogService::error(error, QStringLiteral("Dialog close handler"));
        }
        // The dialog may have been destroyed while the handler was awaited.
        if (!self) co_return;
        self->closing_ = false;
        if (close) self->dismiss();
    }(QPointer<ExtendedDialog>(this), options_.onCloseAsync);
}

QWidget* dialogRootOf(DialogHostPort& host) {
    QWidget* root = host.rootWindow();
    // Dialogs need a root window, so showing one before it exists is a logic error.
    if (!root) throw std::logic_error("Dialogs are shown once the application view exists");
    return root;
}

QCoro::Task<std::optional<QVariant>> showExtendedDialog(DialogHostPort& host, QWidget* child,
                                                        ExtendedDialogOptions options) {
    // The dialog is parented to the root and deletes itself once it is done.
    auto* dialog = new ExtendedDialog(child, std::move(options), dialogRootOf(host));
    return dialog->showModal();
}

}  // namespace zt
