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

// Pieces shared by the password forms.
namespace AccountFormParts {

// The application icon, then the title in heading1 and, when given, the subtitle centred.
QList<QWidget*> header(LocalizedText title, std::optional<LocalizedText> subtitle = std::nullopt);
// A 32-high field that commits its text on Enter or loss of focus.
ExtendedTextField* field(LocalizedText label, IconData icon, bool hidden, std::function<void(const QString&)> commit);
// The full-width accent button; it takes the focus so a field being typed in commits first.
ClickableItem* accentButton(LocalizedText text, std::function<void()> onTap);
// The hidden notice that shows a refusal as plain text.
TextView* notice();
void showNotice(TextView* notice, const QString& message);
// A column centred vertically holding the views, inside an `auth` panel.
QWidget* panel(const QList<QWidget*>& views);

}  // namespace AccountFormParts

}  // namespace zt
