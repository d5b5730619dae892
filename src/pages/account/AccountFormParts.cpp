/*
 * Builds the widgets shared by the account forms and returns them without a parent, so they belong
 * to whatever layout they are added to. header gives a list of views that column stacks
 * vertically, and panel wraps that column in a SitePanel inside a SiteFormLayout. Text styles are
 * passed as functions of the widget, so each view takes its colours and fonts from the theme it
 * sits under.
 */
#include "pages/account/AccountFormParts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "pages/account/AccountTexts.h"
#include "pages/account/SitePanel.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/widgets/Divider.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"

namespace zt::AccountFormParts {

QList<QWidget*> header(LocalizedText title, std::optional<LocalizedText> subtitle, SubtitleStyle style,
                       TitleStyle titleStyle) {
    QList<QWidget*> views;
    auto* icon = new SiteAppIcon();
    views << icon;
    // The display title copies the level1 heading1 style and then overrides the family, the size
    // (36) and the weight (700).
    auto* heading = new TextView(std::move(title), [titleStyle](const QWidget* widget) {
        TextStyle style = ApplicationTheme::panelOrLevel(widget, PanelThemeLevel::level1).heading1;
        if (titleStyle == TitleStyle::heading1) return style;
        style.family = QStringLiteral("Bebas Neue");
        return style.withSize(36).withWeight(700);
    });
    heading->setAlignment(Qt::AlignHCenter);
    views << heading;
    if (subtitle) {
        auto* text = new TextView(std::move(*subtitle), [style](const QWidget* widget) {
            const PanelThemeData& panel = ApplicationTheme::panelOrLevel(widget, PanelThemeLevel::level1);
            // For the large style the subtitle is the panel's normal style at size 18.
            return style == SubtitleStyle::heading2 ? panel.heading2 : panel.normal.withSize(18);
        });
        text->setAlignment(Qt::AlignHCenter);
        text->setWordWrap(true);
        views << text;
    }
    return views;
}

ExtendedTextField* field(LocalizedText label, IconData icon, bool hidden, std::function<void(const QString&)> commit,
                         int iconSize, bool autofocus) {
    ExtendedTextFieldOptions options;
    options.suffixIcon = icon;
    options.iconSize = iconSize;
    options.autofocus = autofocus;
    // hidden obscures the typed text, as the password field needs.
    options.obscureText = hidden;
    options.onSubmitted = std::move(commit);
    auto* result = new ExtendedTextField(std::nullopt, std::move(label), options);
    result->setFixedHeight(32);
    return result;
}

CredentialFields credentialFields(int iconSize, bool autofocus, std::function<void(const QString&)> commitEmail,
                                  std::function<void(const QString&)> commitPassword) {
    // Only the e-mail field can take autofocus; the password field always gets false, so focus
    // starts in the e-mail field.
    CredentialFields fields{
        field(AccountTexts::enterEmail, atIcon, false, std::move(commitEmail), iconSize, autofocus),
        field(AccountTexts::enterPassword, eyeIcon, true, std::move(commitPassword), iconSize, false)};
    QWidget::setTabOrder(fields.email, fields.password);
    return fields;
}

QWidget* orSeparator() {
    auto* row = new QWidget();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Both dividers have stretch factor 1, so they share the spare width equally and the "OR" text
    // stays centred.
    layout->addWidget(new Divider(), 1);
    layout->addWidget(new TextView(LocalizedText(AccountTexts::orSeparator), [](const QWidget* widget) {
        // The text colour is the accent panel's background colour.
        const Color accent = ApplicationTheme::panelOf(widget, PanelThemeLevel::accent).backgroundColor;
        return ApplicationTheme::panelOrLevel(widget, PanelThemeLevel::level1).normal.withColor(accent).withWeight(500);
    }));
    layout->addWidget(new Divider(), 1);
    return row;
}

ClickableItem* accentButton(LocalizedText text, std::function<void()> onTap) {
    ClickableItemOptions options;
    options.text = std::move(text);
    options.height = 36;
    options.backgroundColor = colorFromArgb(SitePanel::seedColor);
    // The tap position is dropped, and an empty callback makes the tap do nothing.
    options.onTap = [onTap = std::move(onTap)](QPointF) {
        if (onTap) onTap();
    };
    auto* button = new ClickableItem(options);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

TextView* notice() {
    auto* view = new TextView(LocalizedText(QString()), TextView::panelNormal());
    view->setWordWrap(true);
    // Starts hidden; showNotice sets the text and shows it.
    view->hide();
    return view;
}

void showNotice(TextView* notice, const QString& message) {
    notice->setText(LocalizedText(message));
    notice->show();
}

QWidget* column(const QList<QWidget*>& views) {
    auto* column = new QWidget();
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // Equal stretches above and below the views centre them vertically.
    layout->addStretch(1);
    for (QWidget* view : views) {
        // The icon is found by type and centred; every other view fills the column's width.
        if (qobject_cast<SiteAppIcon*>(view)) layout->addWidget(view, 0, Qt::AlignHCenter);
        else layout->addWidget(view);
    }
    layout->addStretch(1);
    return column;
}

QWidget* panel(const QList<QWidget*>& views) {
    return new SiteFormLayout(new SitePanel(column(views), SitePanelStyle::auth));
}

}  // namespace zt::AccountFormParts
