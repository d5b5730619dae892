#pragma once

#include "l10n/AppLocalizations.h"
#include "l10n/ThreeLanguageText.h"

#include <QString>
#include <optional>

class QWidget;

namespace zt {

// A text a view shows: fixed, or a localised text chosen by the language of the view's scope
// each time it is shown, so a language switch reaches views that are already open.
class LocalizedText {
public:
    LocalizedText() = default;
    LocalizedText(const QString& text) : text_(text) {}  // NOLINT: a plain text converts
    LocalizedText(const char* text) : text_(QString::fromUtf8(text)) {}  // NOLINT
    LocalizedText(TextId id) : id_(id) {}  // NOLINT: a text identifier converts
    // A text written out in the three languages; it must outlive the text (a constant).
    LocalizedText(const ThreeLanguageText& forms) : forms_(&forms) {}  // NOLINT

    bool isLocalized() const { return id_.has_value() || forms_; }
    bool isEmpty() const { return !id_ && !forms_ && text_.isEmpty(); }
    QString resolve(const AppLocalizations& localizations) const {
        if (forms_) return forms_->in(localizations);
        return id_ ? localizations.text(*id_) : text_;
    }
    // The text in the language of the widget's scope.
    QString resolve(const QWidget* widget) const;

private:
    QString text_;
    std::optional<TextId> id_;
    const ThreeLanguageText* forms_ = nullptr;
};

}  // namespace zt
