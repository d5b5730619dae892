#pragma once

#include "presentation/theming/LocalizedText.h"
#include "presentation/widgets/Icons.h"
#include "presentation/theming/ThemedWidget.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zt {

class DialogHostPort;
class DisableWidget;
class ExtendedTextField;

struct YesNoDialogOptions {
    std::optional<LocalizedText> text;
    // A view shown under the text; the dialog takes it over.
    QWidget* content = nullptr;
    // "Yes" and "No" in the active language when none.
    std::optional<LocalizedText> yesTxt;
    std::optional<LocalizedText> noTxt;
};

// The common questions, shown modally over the host's root window (300 px wide).

// True for the yes button; false for the no button or when the dialog is dismissed.
QCoro::Task<bool> showYesNoDialog(DialogHostPort& host, LocalizedText title, YesNoDialogOptions options = {});
// Completes when the dialog closes, by its "Ok" button or otherwise.
QCoro::Task<> showOkDialog(DialogHostPort& host, LocalizedText title, LocalizedText message);
QCoro::Task<> showErrorDialog(DialogHostPort& host, LocalizedText title, LocalizedText message);
// The field's text, unchanged, when confirmed; none when cancelled or dismissed. Confirm is
// enabled from 4 characters on; Enter does not confirm. The field is emptied when the dialog
// closes.
QCoro::Task<std::optional<QString>> showTextFieldDialog(DialogHostPort& host, LocalizedText message,
                                                        const QString& initialText, LocalizedText fieldLabel,
                                                        IconData suffixIcon, LocalizedText confirmText,
                                                        LocalizedText cancelText, bool obscure = false);

// The content of the text-field dialog: its own field, the message and the two buttons.
class TextFieldDialogContent : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr int minimumLength = 4;

    TextFieldDialogContent(LocalizedText message, const QString& initialText, LocalizedText fieldLabel,
                           IconData suffixIcon, LocalizedText confirmText, LocalizedText cancelText, bool obscure,
                           QWidget* parent = nullptr);

    bool isOkEnabled() const { return okEnabled_; }
    ExtendedTextField* field() const { return field_; }
    QWidget* confirmButton() const { return confirm_; }
    QWidget* cancelButton() const { return cancel_; }
    DisableWidget* confirmWrapper() const { return confirmWrapper_; }
    // Empties the field; called when the dialog closes.
    void clear();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void refreshOkEnabled(const QString& text);

    ExtendedTextField* field_;
    QWidget* confirm_;
    QWidget* cancel_;
    DisableWidget* confirmWrapper_;
    bool okEnabled_ = false;
};

}  // namespace zt
