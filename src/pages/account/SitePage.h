#pragma once

#include "presentation/theming/LocalizedText.h"
#include "presentation/theming/ThemeScope.h"

namespace zt {

class TextView;

// The frame of the account and onboarding pages: the site theme, built anew for the page and
// applied to it alone, and the breadcrumb (the way back) above the page's body. The title names
// the page for assistive tools; the breadcrumb shows where the user is.
class SitePage : public ThemeScope {
    Q_OBJECT
public:
    explicit SitePage(LocalizedText title, QWidget* parent = nullptr);

    const LocalizedText& title() const { return title_; }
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
    // The page asks to be left.
    void backRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    LocalizedText title_;
    QWidget* body_;
    QWidget* frame_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* navigationBar_ = nullptr;
    TextView* noAccountService_ = nullptr;
};

}  // namespace zt
