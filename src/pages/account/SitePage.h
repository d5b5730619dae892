#pragma once

#include "presentation/theming/LocalizedText.h"
#include "presentation/theming/ThemeScope.h"

namespace zt {

class ClickableItem;
class TextView;

// The frame of the account and onboarding pages: the site theme, built anew for the page and
// applied to it alone, a way back and the page's title above its body.
class SitePage : public ThemeScope {
    Q_OBJECT
public:
    explicit SitePage(LocalizedText title, QWidget* parent = nullptr);

    TextView* titleView() const { return title_; }
    ClickableItem* backButton() const { return back_; }
    QWidget* body() const { return body_; }
    // The page's own content, filling the body; the page takes it over.
    void setPageContent(QWidget* content);
    QWidget* pageContent() const { return content_; }
    // The breadcrumb above the page's own content; the page takes it over. None until set.
    void setNavigationBar(QWidget* bar);
    QWidget* navigationBar() const { return navigationBar_; }
    // Without an account service: one line under the title says so, and the page's own content
    // stays in view but cannot be used.
    void showNoAccountService();
    // That line; none until shown.
    TextView* noAccountServiceView() const { return noAccountService_; }

signals:
    // The user asked to leave the page.
    void backRequested();

private:
    TextView* title_;
    ClickableItem* back_;
    QWidget* body_;
    QWidget* frame_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* navigationBar_ = nullptr;
    TextView* noAccountService_ = nullptr;
};

}  // namespace zt
