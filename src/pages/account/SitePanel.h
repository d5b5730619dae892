#pragma once

#include <QColor>
#include <QWidget>

#include "presentation/theming/ThemeScope.h"

class QScrollArea;

namespace zt {

// The two colours of the site look.
struct SitePageTheme {
    static const QColor& backgroundColor();
    static const QColor& panelColor();
};

enum class SitePanelStyle { basic, site, auth };
QString toString(SitePanelStyle style);

// A rounded panel of the site look. It themes its own subtree: the violet dark theme and a
// level-1 panel, whatever surrounds it. `site` and `auth` look alike; `basic` is a square box
// with a gradient from the panel colour down to the background colour.
class SitePanel : public ThemeScope {
    Q_OBJECT
public:
    static constexpr uint32_t seedColor = 0xFF6E62E5;

    SitePanel(QWidget* child, SitePanelStyle style, QWidget* parent = nullptr);

    SitePanelStyle style() const { return style_; }
    QWidget* child() const { return child_; }

private:
    SitePanelStyle style_;
    QWidget* child_;
};

// The rounded backdrop of the profile and onboarding pages: a dark blue-to-black radial
// gradient centred near the bottom right.
class SitePageBackground : public QWidget {
    Q_OBJECT
public:
    explicit SitePageBackground(QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return child_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* child_;
};

// The glowing backdrop behind the account forms: blank for its first frame, glowing from the
// frame after, and never blank again.
class PresentationWidget : public QWidget {
    Q_OBJECT
public:
    explicit PresentationWidget(QWidget* parent = nullptr);

    bool glowsShown() const { return glowsShown_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showGlows();

    bool glowsShown_ = false;
    bool scheduled_ = false;
};

// The application's mark above the account forms, 64 by 64.
class SiteAppIcon : public QWidget {
    Q_OBJECT
public:
    explicit SiteAppIcon(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The form panel centred in its area, between 200 and 600 wide and at most 600 high, but never
// smaller than its content: an error line shown under the form makes the panel grow.
class SiteFormHolder : public QWidget {
    Q_OBJECT
public:
    SiteFormHolder(QWidget* panel, bool limitSize, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // The content's own minimum: a shorter area scrolls.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The panel's content changed its size: the panel is placed again.
    bool event(QEvent* event) override;

private:
    void place();

    QWidget* panel_;
    bool limitSize_;
};

// The form layout of the sign-in and password pages: a PresentationWidget filling the space and
// the form panel centred over it, between 200 and 600 wide and at most 600 high. A page too short
// for the form scrolls it rather than squeeze it.
class SiteFormLayout : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumPanelWidth = 200;
    static constexpr int maximumPanelWidth = 600;
    static constexpr int maximumPanelHeight = 600;

    // limitSize false: the panel applies its own limits and is only centred.
    explicit SiteFormLayout(QWidget* panel, bool limitSize = true, QWidget* parent = nullptr);

    PresentationWidget* presentation() const { return presentation_; }
    QWidget* panel() const { return panel_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    PresentationWidget* presentation_;
    QWidget* panel_;
    QScrollArea* scroll_ = nullptr;
    SiteFormHolder* holder_ = nullptr;
};

}  // namespace zt
