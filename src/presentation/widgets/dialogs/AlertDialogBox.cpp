/*
 * Builds the content of the common dialogs and awaits `showExtendedDialog` for their outcome. The
 * plain dialogs are a column of an optional message, an optional caller view and a row of buttons.
 * Each button finds its dialog by walking up its parents at tap time. It then either closes the
 * dialog with a value, which accepts it, or dismisses it. The yes/no dialog turns the outcome into
 * a bool, and the text-field dialog turns it into an optional string. `TextFieldDialogContent`
 * enables its confirm button by text length and empties its field when it is hidden.
 */
#include "presentation/widgets/dialogs/AlertDialogBox.h"

#include "presentation/theming/ThemeManager.h"
#include "presentation/widgets/DisableWidget.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/dialogs/ExtendedDialog.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace zt {

namespace {

constexpr double dialogWidth = 300;
constexpr int sectionGap = 18;
constexpr int buttonGap = 10;

TextView* messageView(const LocalizedText& text) {
    auto* view = new TextView(text, TextView::defaultText());
    view->setWordWrap(true);
    return view;
}

// A button closing the dialog that holds it, with or without a value.
ClickableItem* closingButton(const LocalizedText& text, std::function<void(ExtendedDialog&)> onTap) {
    // The tap handler is built before the item exists, so it shares a slot that is filled in after
    // construction. The `QPointer` in that slot becomes null if the item is destroyed.
    auto self = std::make_shared<QPointer<ClickableItem>>();
    ClickableItemOptions options;
    options.text = text;
    options.textStyle = ThemeManager::defaultTextStyle();
    options.onTap = [self, onTap = std::move(onTap)](QPointF) {
        if (!*self) return;
        // When the button is not inside an `ExtendedDialog`, a tap does nothing.
        if (ExtendedDialog* dialog = ExtendedDialog::of(*self)) onTap(*dialog);
    };
    auto* item = new ClickableItem(options);
    *self = item;
    return item;
}

QWidget* buttonRow(std::initializer_list<QWidget*> buttons) {
    auto* row = new QWidget();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(buttonGap);
    for (QWidget* button : buttons) layout->addWidget(button);
    // The stretch keeps the buttons packed at the left.
    layout->addStretch(1);
    return row;
}

QWidget* column(std::initializer_list<QWidget*> views) {
    auto* box = new QWidget();
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QWidget* view : views) {
        // Missing views are skipped, and the 18 px gap goes only between views that are present.
        // With no text, for example, the column holds the content, one gap and the buttons.
        if (!view) continue;
        if (layout->count() > 0) layout->addSpacing(sectionGap);
        layout->addWidget(view);
    }
    return box;
}

ExtendedDialogOptions dialogOptions(std::optional<LocalizedText> title) {
    ExtendedDialogOptions options;
    options.width = dialogWidth;
    options.title = std::move(title);
    return options;
}

}  // namespace

QCoro::Task<bool> showYesNoDialog(DialogHostPort& host, LocalizedText title, YesNoDialogOptions options) {
    // The buttons fall back to the localized "Yes" and "No" when no labels are given.
    auto* yes = closingButton(options.yesTxt.value_or(LocalizedText(TextId::yes)),
                              [](ExtendedDialog& dialog) { dialog.closeWith(true); });
    auto* no = closingButton(options.noTxt.value_or(LocalizedText(TextId::no)),
                             [](ExtendedDialog& dialog) { dialog.closeWith(false); });
    QWidget* content =
        column({options.text ? messageView(*options.text) : nullptr, options.content, buttonRow({yes, no})});
    const std::optional<QVariant> answer = co_await showExtendedDialog(host, content, dialogOptions(std::move(title)));
    // A dismissal answers no.
    co_return answer && answer->toBool();
}

QCoro::Task<> showOkDialog(DialogHostPort& host, LocalizedText title, LocalizedText message) {
    // The outcome is ignored, so dismissing the dialog and tapping "Ok" end the same way.
    auto* ok = closingButton(LocalizedText(TextId::ok), [](ExtendedDialog& dialog) { dialog.dismiss(); });
    QWidget* content = column({messageView(message), buttonRow({ok})});
    co_await showExtendedDialog(host, content, dialogOptions(std::move(title)));
}

QCoro::Task<> showErrorDialog(DialogHostPort& host, LocalizedText title, LocalizedText message) {
    // Returns the same task as the Ok dialog.
    return showOkDialog(host, std::move(title), std::move(message));
}

QCoro::Task<std::optional<QString>> showTextFieldDialog(DialogHostPort& host, LocalizedText message,
                                                        const QString& initialText, LocalizedText fieldLabel,
                                                        IconData suffixIcon, LocalizedText confirmText,
                                                        LocalizedText cancelText, bool obscure) {
    auto* content = new TextFieldDialogContent(std::move(message), initialText, std::move(fieldLabel), suffixIcon,
                                               std::move(confirmText), std::move(cancelText), obscure);
    const std::optional<QVariant> text =
        co_await showExtendedDialog(host, content, dialogOptions(std::nullopt));
    // A cancel or dismissal gives nullopt; a confirm gives the value from `closeWith`, which is
    // the field's text.
    if (!text) co_return std::nullopt;
    co_return text->toString();
}

// ---- text-field dialog content

TextFieldDialogContent::TextFieldDialogContent(LocalizedText message, const QString& initialText,
                                               LocalizedText fieldLabel, IconData suffixIcon,
                                               LocalizedText confirmText, LocalizedText cancelText, bool obscure,
                                               QWidget* parent)
    : ThemedWidget(parent) {
    // The field has no submit action: Enter does not confirm.
    ExtendedTextFieldOptions fieldOptions;
    fieldOptions.suffixIcon = suffixIcon;
    fieldOptions.iconSize = 16;
    // Every edit recomputes whether confirm is enabled. The lambda captures `this`, so the field
    // must not outlive the content.
    fieldOptions.onChanged = [this](const QString& text) { refreshOkEnabled(text); };
    fieldOptions.obscureText = obscure;
    fieldOptions.autofocus = true;
    field_ = new ExtendedTextField(initialText, std::move(fieldLabel), fieldOptions);
    auto* fieldBox = new QWidget();
    // The field sits vertically centred in a 32 px box.
    fieldBox->setFixedHeight(32);
    auto* fieldLayout = new QVBoxLayout(fieldBox);
    fieldLayout->setContentsMargins(0, 0, 0, 0);
    fieldLayout->addWidget(field_, 0, Qt::AlignVCenter);

    confirm_ = closingButton(confirmText, [this](ExtendedDialog& dialog) {
        // The enabled state is checked again at tap time, so a tap reaching a disabled confirm
        // button does not close the dialog.
        if (okEnabled_) dialog.closeWith(field_->text());
    });
    // The confirm button is shown through a wrapper, which `refreshOkEnabled` disables.
    confirmWrapper_ = new DisableWidget(true, confirm_);
    cancel_ = closingButton(cancelText, [](ExtendedDialog& dialog) { dialog.dismiss(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(8);
    layout->addWidget(messageView(message));
    layout->addSpacing(sectionGap);
    layout->addWidget(fieldBox);
    layout->addSpacing(sectionGap);
    layout->addWidget(buttonRow({confirmWrapper_, cancel_}));
    // The initial text sets the starting state: "abc" leaves confirm disabled, and "abcd" enables
    // it.
    refreshOkEnabled(field_->text());
}

void TextFieldDialogContent::refreshOkEnabled(const QString& text) {
    // The count is `QString::size()`, in UTF-16 code units. For example, 3 characters disable
    // confirm and 4 enable it.
    okEnabled_ = text.size() >= minimumLength;
    confirmWrapper_->setDisabled(!okEnabled_);
}

void TextFieldDialogContent::clear() { field_->setText(QString()); }

void TextFieldDialogContent::hideEvent(QHideEvent* event) {
    // The dialog has closed, with the text already taken when confirmed.
    clear();
    // The base handler still runs after the field is cleared.
    ThemedWidget::hideEvent(event);
}

}  // namespace zt
