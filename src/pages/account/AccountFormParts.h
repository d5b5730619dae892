#pragma once

#include <QList>
#include <functional>

#include "presentation/theming/LocalizedText.h"
#include "presentation/widgets/Icons.h"

class QWidget;

namespace zt {

class ClickableItem;
class ExtendedTextField;
class TextView;

// Pieces shared by the account forms: sign-in, registration and the password pages.
namespace AccountFormParts {

inline constexpr IconData atIcon{0xE0E6};   // alternate_email
inline constexpr IconData eyeIcon{0xE8F4};  // visibility

// How a header's subtitle is written: in heading2, or in the normal style at size 18.
enum class SubtitleStyle { heading2, large };

// The application icon, then the title in heading1 and, when given, the subtitle centred.
// How a header's title is written: in heading1, or as the password pages' display title
// (Bebas Neue 36, bold).
enum class TitleStyle { heading1, display };

QList<QWidget*> header(LocalizedText title, std::optional<LocalizedText> subtitle = std::nullopt,
                       SubtitleStyle style = SubtitleStyle::large, TitleStyle titleStyle = TitleStyle::heading1);
// A 32-high field that commits its text on Enter or loss of focus.
ExtendedTextField* field(LocalizedText label, IconData icon, bool hidden, std::function<void(const QString&)> commit,
                         int iconSize = 18, bool autofocus = false);
// The e-mail field then the password field, in this focus order.
struct CredentialFields {
    ExtendedTextField* email;
    ExtendedTextField* password;
};
CredentialFields credentialFields(int iconSize, bool autofocus, std::function<void(const QString&)> commitEmail,
                                  std::function<void(const QString&)> commitPassword);
// A divider line, "OR" in the accent colour with weight 500, a divider line.
QWidget* orSeparator();
// The full-width accent button; it takes the focus so a field being typed in commits first.
ClickableItem* accentButton(LocalizedText text, std::function<void()> onTap);
// The hidden notice that shows a refusal as plain text.
TextView* notice();
void showNotice(TextView* notice, const QString& message);
// A column centred vertically holding the views, the application icon centred.
QWidget* column(const QList<QWidget*>& views);
// The column inside an `auth` panel, in the form layout.
QWidget* panel(const QList<QWidget*>& views);

}  // namespace AccountFormParts

}  // namespace zt
