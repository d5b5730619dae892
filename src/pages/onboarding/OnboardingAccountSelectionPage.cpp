/*
 * Builds the account-choice page: two selection cards, centred and 16 apart on the site
 * background, under the account-selection title.
 */
#include "pages/onboarding/OnboardingAccountSelectionPage.h"

#include <QVBoxLayout>

#include "pages/account/SitePanel.h"
#include "pages/onboarding/SelectableWidget.h"

namespace zt {

OnboardingAccountSelectionPage::OnboardingAccountSelectionPage(QWidget* parent)
    : SitePage(LocalizedText(TextId::accountSelectionTitle), parent) {
    // The same titles in every language.
    create_ = new SelectableWidget(IconData{0xE851}, LocalizedText(QStringLiteral("Create a new account")),
                                   LocalizedText(QString()), [](bool) {});
    // Both cards have an empty subtitle, which the card leaves out, and a callback that ignores
    // the choice, so each one only toggles its own mark.
    existing_ = new SelectableWidget(IconData{0xF03E}, LocalizedText(QStringLiteral("I already have an account")),
                                     LocalizedText(QString()), [](bool) {});
    auto* centre = new QWidget();
    auto* layout = new QVBoxLayout(centre);
    layout->setSpacing(16);
    // The stretches above and below centre the pair vertically.
    layout->addStretch(1);
    layout->addWidget(create_, 0, Qt::AlignHCenter);
    layout->addWidget(existing_, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    setPageContent(new SitePageBackground(centre));
}

}  // namespace zt
