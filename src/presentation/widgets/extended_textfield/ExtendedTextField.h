#pragma once

#include "presentation/theming/LocalizedText.h"
#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/Icons.h"
#include "presentation/widgets/extended_textfield/ExtendedTextFieldFormatter.h"

#include <QLineEdit>
#include <functional>
#include <memory>
#include <optional>

namespace zt {

class DisableWidget;

struct ExtendedTextFieldOptions {
    // The plain formatter when none.
    std::shared_ptr<const ExtendedTextFieldFormatter> formatter;
    ExtendedTextFieldSize size = ExtendedTextFieldSize::normal;
    // An icon at the right end of the field, at iconSize (16 when none).
    IconData suffixIcon;
    std::optional<double> iconSize;
    // A view placed right after the text; the field takes it over.
    QWidget* suffixWidget = nullptr;
    // Called with the text on Enter and on loss of focus, only when the text is acceptable.
    std::function<void(const QString&)> onSubmitted;
    // Called with the text after every edit, acceptable or not.
    std::function<void(const QString&)> onChanged;
    bool isEditable = true;
    // Every character shows as "•".
    bool obscureText = false;
    // The field takes the focus when it is first shown.
    bool autofocus = false;
};

// The one-line text input of the application. Its formatter drops the characters it does not
// take from every edit, typed or pasted, and validates the text: an unacceptable text shows a
// red border and is never submitted. The field shows no message of its own.
class ExtendedTextField : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr double minimumWidth = 50;
    static constexpr uint32_t errorColor = 0xFFF44336;

    // The initial text, when given, becomes the field's text; the label shows while it is empty.
    ExtendedTextField(std::optional<QString> initialText, LocalizedText label, ExtendedTextFieldOptions options = {},
                      QWidget* parent = nullptr);
    ~ExtendedTextField() override;

    QString text() const { return edit_->text(); }
    // Puts a text in by code: a number in exponent form is written in plain decimals, then the
    // filters and the validation run; onChanged is not called.
    void setText(const QString& text);
    QString label() const { return label_.resolve(this); }

    const ExtendedTextFieldFormatter& formatter() const { return *formatter_; }
    const ExtendedTextFieldOptions& options() const { return options_; }
    // The current validation message; none when the text is acceptable.
    const std::optional<QString>& validationMessage() const { return message_; }
    bool isValid() const { return !message_; }
    // The border in the focused or normal look.
    double borderWidth(bool focused) const;
    QColor borderColor() const;
    double fieldHeight() const;

    // Runs the filters over the current text, keeping the cursor in place.
    void applyTextFormatters();
    // Submits as Enter does: filters, then calls onSubmitted when the text is acceptable.
    void submit();

    QLineEdit* lineEdit() const { return edit_; }
    DisableWidget* disableWrapper() const { return wrapper_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void appearanceChanged() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class FilterValidator;
    void paintBox(QWidget* box);
    void validate(const QString& text);
    void refreshLook();
    void placeChildren();
    QRectF iconRect() const;

    LocalizedText label_;
    ExtendedTextFieldOptions options_;
    std::shared_ptr<const ExtendedTextFieldFormatter> formatter_;
    std::optional<QString> message_;
    bool reportedFailure_ = false;
    bool autofocusDone_ = false;
    bool autofocusSettled_ = false;
    DisableWidget* wrapper_;
    QWidget* box_;
    QLineEdit* edit_;
};

}  // namespace zt
