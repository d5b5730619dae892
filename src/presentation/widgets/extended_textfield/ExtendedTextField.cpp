/*
 * A single-line text field: a frameless QLineEdit inside a box that this widget paints itself,
 * with a rounded border whose width and colour follow focus and the validation message, and an
 * optional suffix icon. The suffix widget and the edit are laid out from right to left inside the
 * box. The formatter's input filters run as a validator on every edit, and its validate result is
 * held as message_ after each text change. Return and focus loss, except to a popup, submit unless
 * a message is held; exceptions from the formatter and the callbacks are logged, not passed on.
 */
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"

#include "core/log/LogService.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/widgets/DisableWidget.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QProxyStyle>
#include <QTimer>
#include <QValidator>
#include <cmath>

namespace zt {

namespace {

// Horizontal padding inside the box, used on both sides.
constexpr double paddingH = 6;
constexpr double defaultIconSize = 16;
// Space between the edit, the suffix widget and the icon.
constexpr double suffixGap = 2;

// Shows obscured text with "•" whatever the platform's style would choose.
class BulletStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return 0x2022;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QStyle* bulletStyle() {
    // Made once and parented to the application, so every obscured field shares it and it lives as
    // long as the application object.
    static BulletStyle* style = [] {
        auto* s = new BulletStyle();
        s->setParent(qApp);
        return s;
    }();
    return style;
}

void logFailure(const std::exception& error, const QString& where) {
    LogService::error(error, QStringLiteral("Text field: %1").arg(where));
}

}  // namespace

// Drops the characters the formatter does not take; never refuses an edit as a whole.
class ExtendedTextField::FilterValidator : public QValidator {
public:
    FilterValidator(std::vector<FilteringTextInputFormatter> filters, QObject* parent)
        : QValidator(parent), filters_(std::move(filters)) {}

    State validate(QString& input, int& position) const override {
        // Each filter may change both the text and the cursor; the cursor is then clamped to the
        // new length.
        for (const auto& filter : filters_) input = filter.apply(input, position);
        position = std::min(position, static_cast<int>(input.size()));
        // Always Acceptable, so the line edit takes the filtered text instead of refusing a
        // keystroke.
        return Acceptable;
    }

private:
    std::vector<FilteringTextInputFormatter> filters_;
};

ExtendedTextField::ExtendedTextField(std::optional<QString> initialText, LocalizedText label,
                                     ExtendedTextFieldOptions options, QWidget* parent)
    : ThemedWidget(parent), label_(std::move(label)), options_(std::move(options)),
      formatter_(options_.formatter ? options_.formatter : ExtendedTextFieldFormatter::plain()) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    box_ = new QWidget();
    // The box's filter paints it and replaces its children on resize; the edit's filter watches
    // focus.
    box_->installEventFilter(this);
    edit_ = new QLineEdit(box_);
    edit_->setFrame(false);
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit_->setInputMethodHints(Qt::ImhNoPredictiveText);
    edit_->installEventFilter(this);
    if (const auto filters = formatter_->inputFormatters())
        edit_->setValidator(new FilterValidator(*filters, edit_));
    if (options_.obscureText) {
        edit_->setStyle(bulletStyle());
        edit_->setEchoMode(QLineEdit::Password);
    }
    if (!options_.isEditable) {
        edit_->setReadOnly(true);
        edit_->setFocusPolicy(Qt::NoFocus);
    }
    if (options_.suffixWidget) options_.suffixWidget->setParent(box_);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    wrapper_ = new DisableWidget(!options_.isEditable, box_, this);
    layout->addWidget(wrapper_);

    // textChanged also fires for text set in code; onChanged below runs only for user edits via
    // textEdited.
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) { validate(text); });
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        validate(text);
        try {
            if (options_.onChanged) options_.onChanged(text);
        } catch (const std::exception& error) {
            logFailure(error, QStringLiteral("change"));
        }
    });
    connect(edit_, &QLineEdit::returnPressed, this, &ExtendedTextField::submit);

    // Without initial text the empty text is still validated, so the first paint shows the right
    // border.
    if (initialText) setText(*initialText);
    else validate(edit_->text());
    refreshLook();
}

ExtendedTextField::~ExtendedTextField() {
    // The line edit loses its focus while it is destroyed; that is no submit.
    edit_->removeEventFilter(this);
    box_->removeEventFilter(this);
}

void ExtendedTextField::setText(const QString& text) {
    // The validator filters the text on its way in; an unchanged text is still validated.
    edit_->setText(formatter_->prepareCodeText(text));
    edit_->deselect();
    validate(edit_->text());
}

// Runs the filters on the text held now with the cursor, and writes back only a changed text,
// restoring the cursor the filters moved.
void ExtendedTextField::applyTextFormatters() {
    const auto filters = formatter_->inputFormatters();
    if (!filters) return;
    int cursor = edit_->cursorPosition();
    QString text = edit_->text();
    for (const auto& filter : *filters) text = filter.apply(text, cursor);
    if (text == edit_->text()) return;
    edit_->setText(text);
    edit_->setCursorPosition(cursor);
}

void ExtendedTextField::submit() {
    applyTextFormatters();
    // A held message blocks the submit callback.
    if (message_) return;
    try {
        if (options_.onSubmitted) options_.onSubmitted(edit_->text());
    } catch (const std::exception& error) {
        logFailure(error, QStringLiteral("submit"));
    }
}

void ExtendedTextField::validate(const QString& text) {
    try {
        // An empty result means the text is valid.
        message_ = formatter_->validate(text);
    } catch (const std::exception& error) {
        // A formatter that cannot validate shows the field invalid; reported once per field.
        message_ = QString::fromUtf8(error.what());
        if (!reportedFailure_) logFailure(error, QStringLiteral("validation"));
        reportedFailure_ = true;
    }
    // Both repaints are needed, since the border is painted on the box.
    update();
    box_->update();
}

double ExtendedTextField::borderWidth(bool focused) const {
    // An error keeps the 2 px border whether focused or not.
    if (message_) return 2;
    return focused ? 2 : 1;
}

QColor ExtendedTextField::borderColor() const {
    if (message_) return QColor::fromRgba(errorColor);
    return toQColor(ApplicationTheme::panelOf(this, PanelThemeLevel::level1).hover.color());
}

double ExtendedTextField::fieldHeight() const { return options_.size == ExtendedTextFieldSize::small ? 17 : 23; }

QRectF ExtendedTextField::iconRect() const {
    if (options_.suffixIcon.isNull()) return {};
    const double size = options_.iconSize.value_or(defaultIconSize);
    // Right-aligned inside the padding and centered vertically: a 200x23 box and size 16 give
    // (178, 3.5, 16x16).
    return {box_->width() - paddingH - size, (box_->height() - size) / 2, size, size};
}

QSize ExtendedTextField::sizeHint() const {
    const QFontMetricsF metrics(edit_->font());
    // Label width plus padding on both sides and 4 px, at least minimumWidth; the icon and suffix
    // widget each add their width and a gap, and the total is rounded up.
    double width = std::max(minimumWidth, metrics.horizontalAdvance(label()) + 2 * paddingH + 4);
    if (!options_.suffixIcon.isNull()) width += options_.iconSize.value_or(defaultIconSize) + suffixGap;
    if (options_.suffixWidget) width += options_.suffixWidget->sizeHint().width() + suffixGap;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(fieldHeight())};
}

QSize ExtendedTextField::minimumSizeHint() const {
    return {static_cast<int>(minimumWidth), static_cast<int>(fieldHeight())};
}

void ExtendedTextField::placeChildren() {
    const int h = box_->height();
    // Works leftward from the padding: past the icon, then the suffix widget, and the edit takes
    // what is left, never a negative width.
    double right = box_->width() - paddingH;
    if (!options_.suffixIcon.isNull()) right = iconRect().left() - suffixGap;
    if (QWidget* suffix = options_.suffixWidget) {
        const QSize hint = suffix->sizeHint();
        right -= hint.width();
        suffix->setGeometry(static_cast<int>(right), (h - hint.height()) / 2, hint.width(), hint.height());
        right -= suffixGap;
    }
    // The edit is centered and never taller than the box.
    const int editHeight = std::min(h, edit_->sizeHint().height());
    edit_->setGeometry(static_cast<int>(paddingH), (h - editHeight) / 2,
                       std::max(0, static_cast<int>(right - paddingH)), editHeight);
}

void ExtendedTextField::refreshLook() {
    const TextStyle style = ApplicationTheme::panelOf(this, PanelThemeLevel::level3).normal;
    QPalette palette = edit_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, style.qcolor());
    // The placeholder shows the label at half the text colour's contrast.
    palette.setColor(QPalette::PlaceholderText, toQColor(ColorExtensions::withContrast(style.color, 0.5)));
    edit_->setPalette(palette);
    edit_->setFont(style.font());
    edit_->setPlaceholderText(label());
    setFixedHeight(static_cast<int>(fieldHeight()));
    placeChildren();
}

void ExtendedTextField::appearanceChanged() {
    refreshLook();
    ThemedWidget::appearanceChanged();
}

void ExtendedTextField::showEvent(QShowEvent* event) {
    // The scope above may have changed since the field was made.
    refreshLook();
    ThemedWidget::showEvent(event);
    // Autofocus happens once, and only for an editable field.
    if (options_.autofocus && !autofocusDone_ && options_.isEditable) {
        autofocusDone_ = true;
        edit_->setFocus(Qt::OtherFocusReason);
    }
}

void ExtendedTextField::resizeEvent(QResizeEvent* event) {
    ThemedWidget::resizeEvent(event);
    placeChildren();
}

void ExtendedTextField::paintBox(QWidget* box) {
    QPainter painter(box);
    painter.setRenderHint(QPainter::Antialiasing);
    const double width = borderWidth(edit_->hasFocus());
    const double radius = *ApplicationTheme::of(this).prebuiltRadius();
    // Inset by half the pen width so the whole stroke stays inside the box.
    const QRectF frame = QRectF(box->rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    painter.setPen(QPen(borderColor(), width));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, radius, radius);
    if (!options_.suffixIcon.isNull())
        paintIcon(painter, options_.suffixIcon, iconRect(), options_.iconSize.value_or(defaultIconSize),
                  edit_->palette().color(QPalette::Text));
}

bool ExtendedTextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box_) {
        if (event->type() == QEvent::Paint) {
            paintBox(box_);
            // Returning true skips the box's own painting.
            return true;
        }
        if (event->type() == QEvent::Resize) placeChildren();
    }
    if (watched == edit_) {
        if (event->type() == QEvent::FocusIn) {
            box_->update();
            // A window that takes its first focus selects all of the field's text; a field
            // focused on opening keeps its cursor at the end instead.
            if (options_.autofocus && !autofocusSettled_) {
                autofocusSettled_ = true;
                // Deferred to the event loop, so it runs after the selection the focus change
                // made.
                QTimer::singleShot(0, edit_, [edit = edit_] { edit->end(false); });
            }
        }
        if (event->type() == QEvent::FocusOut) {
            box_->update();
            // A context menu of the field takes the focus for a moment: no submit then.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) submit();
        }
    }
    // Every other event goes on to the base filter.
    return ThemedWidget::eventFilter(watched, event);
}

}  // namespace zt
