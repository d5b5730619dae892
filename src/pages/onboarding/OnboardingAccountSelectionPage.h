#pragma once

#include "pages/account/SitePage.h"

namespace zt {

class SelectableWidget;

// The first-run choice between creating an account and using an existing one: two independent
// cards whose choice leads nowhere yet.
class OnboardingAccountSelectionPage : public SitePage {
    Q_OBJECT
public:
    explicit OnboardingAccountSelectionPage(QWidget* parent = nullptr);

    SelectableWidget* createCard() const { return create_; }
    SelectableWidget* existingCard() const { return existing_; }

private:
    SelectableWidget* create_;
    SelectableWidget* existing_;
};

}  // namespace zt
