#pragma once

#include "l10n/AppLocalizations.h"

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

    bool isLocalized() const { return id_.has_value(); }
    bool isEmpty() const { return !id_ && text_.isEmpty(); }
    QString resolve(const AppLocalizations& localizations) const { return id_ ? localizations.text(*id_) : text_; }
    // The text in the language of the widget's scope.
    QString resolve(const QWidget* widget) const;

private:
    QString text_;
    std::optional<TextId> id_;
};

}  // namespace zt
