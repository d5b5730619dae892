#pragma once

#include "core/async/Completer.h"
#include "presentation/theming/LocalizedText.h"

#include <QDialog>
#include <QPointer>
#include <QVariant>
#include <QVariantAnimation>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QGraphicsOpacityEffect;
class QHBoxLayout;

namespace zt {

class ClickableItem;
class DialogHostPort;
class ExtendedDialog;

struct ExtendedDialogOptions {
    // Width of the content box.
    double width = 300;
    std::optional<LocalizedText> title;
    // Height of the content box; the content's own height when none.
    std::optional<double> height;
    // Distance of the dialog from the window's top, instead of vertical centring.
    std::optional<double> dialogTop;
    // True: the content keeps its own size within the box; false: it fills the box.
    bool wrapContent = true;
    // Asked before the close button closes the dialog; true lets it close.
    std::function<QCoro::Task<bool>()> onCloseAsync;
    // False: a click outside the panel does nothing and Escape acts as the close button.
    bool barrierDismissible = true;
};

struct ExtendedDialogState {
    bool dragging = false;
    // Position of the dialog in the window; -1 until placed.
    double left = -1;
    double top = -1;
    // The dialog's size once laid out; empty until then.
    QRectF measuredBounds;
    // The actions of the content, in the order they were first added.
    std::vector<std::pair<QString, QPointer<QWidget>>> actions;
};

// Lets the content of a dialog put views in the dialog's action row (top left). Changes apply
// on the next turn of the event loop; a view added again under its key keeps its place.
class ExtendedDialogActionScope {
public:
    explicit ExtendedDialogActionScope(ExtendedDialog* dialog) : dialog_(dialog) {}

    void addAction(const QString& key, QWidget* view);
    void removeAction(const QString& key);

    // The scope of the dialog holding the view; none outside any dialog.
    static ExtendedDialogActionScope* of(const QWidget* context);

private:
    ExtendedDialog* dialog_;
};

// Every modal window of the application: a movable level-1 panel over the root window with an
// optional title, a close button, a row of actions and the content in a box of fixed width.
// A click outside the panel or Escape dismisses it without a result.
class ExtendedDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr double dragOpacity = 0.9;
    static constexpr int fadeMs = 300;
    static constexpr double margin = 10;
    // Flutter's default modal barrier: black at 54 %.
    static constexpr QRgb barrierColor = 0x8A000000;

    // The dialog takes the child over; root is the window it opens over.
    ExtendedDialog(QWidget* child, ExtendedDialogOptions options, QWidget* root);
    ~ExtendedDialog() override;

    // Opens the dialog modally over the root and completes when it closes: with the value it
    // closed with, none when dismissed. The dialog deletes itself after closing.
    QCoro::Task<std::optional<QVariant>> showModal();

    void closeWith(const QVariant& value);
    void dismiss();
    bool isClosed() const { return completer_.isCompleted(); }

    const ExtendedDialogState& state() const { return state_; }
    const ExtendedDialogOptions& options() const { return options_; }
    ExtendedDialogActionScope& actionScope() { return scope_; }
    // The measured box (the panel and its outer margin), at (left, top) in the window.
    QWidget* box() const { return box_; }
    QWidget* panel() const { return panel_; }
    QWidget* child() const { return child_; }
    QWidget* contentBox() const;
    ClickableItem* closeButton() const { return closeButton_; }
    // The action views in row order.
    std::vector<QWidget*> actionViews() const;
    double boxOpacity() const;
    QVariantAnimation* fadeAnimation() { return &fade_; }
    // The barrier as painted: the translucent barrier colour where the window system blends,
    // else an opaque tint of the theme (the barrier over the level-1 background).
    QColor barrier() const;

    // The dialog holding the view, or none.
    static ExtendedDialog* of(const QWidget* context);

    // Applied by the action scope on the next loop turn.
    void setAction(const QString& key, QWidget* view);
    void removeActionNow(const QString& key);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    class ContentBox;
    void buildPanel();
    void followRoot();
    void place();
    void placeOverlays();
    void discardAction(QWidget* view);
    bool handleDrag(QEvent* event);
    void setBoxOpacity(double opacity);
    void onCloseButton();
    static QCoro::Task<std::optional<QVariant>> awaitOutcome(Completer<std::optional<QVariant>>::Awaiter outcome);

    ExtendedDialogOptions options_;
    ExtendedDialogState state_;
    ExtendedDialogActionScope scope_;
    QPointer<QWidget> root_;
    QWidget* child_;
    QWidget* box_ = nullptr;
    QWidget* panel_ = nullptr;
    QWidget* body_ = nullptr;
    ContentBox* contentBox_ = nullptr;
    QWidget* actionRow_ = nullptr;
    QHBoxLayout* actionLayout_ = nullptr;
    ClickableItem* closeButton_ = nullptr;
    QGraphicsOpacityEffect* opacity_ = nullptr;
    QVariantAnimation fade_;
    QPointF dragStart_;
    QPointF dragOrigin_;
    bool pressedOutside_ = false;
    bool closing_ = false;
    bool blends_ = true;
    std::optional<QVariant> result_;
    Completer<std::optional<QVariant>> completer_;
};

// Opens a dialog over the host's root window (see ExtendedDialog::showModal). Raises
// std::logic_error when the application view does not exist yet.
QCoro::Task<std::optional<QVariant>> showExtendedDialog(DialogHostPort& host, QWidget* child,
                                                        ExtendedDialogOptions options);
// The host's root window; raises std::logic_error when there is none yet.
QWidget* dialogRootOf(DialogHostPort& host);

}  // namespace zt
