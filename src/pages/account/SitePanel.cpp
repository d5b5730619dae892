/*
 * Paints the site look and lays out the account forms. SitePanel themes its subtree with a dark
 * theme seeded from seedColor and wraps its child in a SitePanelBox, which insets the child and
 * paints either a square gradient box or a translucent rounded box. SiteFormLayout stacks a
 * PresentationWidget under a transparent scroll area; on first show the scroll area takes in a
 * SiteFormHolder, which centres the panel and clamps its size to the SiteFormLayout limits without
 * going below the panel's own minimum. PresentationWidget adds its glows, drawn inside a basic
 * SitePanel, one event-loop pass after its first paint.
 */
#include "pages/account/SitePanel.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "presentation/theming/PanelTheme.h"
#include "presentation/theming/ThemeBuilder.h"

namespace zt {

namespace {

// The margin lies outside the painted box, the padding inside it; each side therefore keeps 24
// pixels between the widget edge and the child.
constexpr int sitePanelPadding = 20;
constexpr int sitePanelMargin = 4;

// The look of a panel, painted behind its child.
class SitePanelBox : public QWidget {
public:
    SitePanelBox(QWidget* child, SitePanelStyle style) : style_(style) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(sitePanelMargin + sitePanelPadding, sitePanelMargin + sitePanelPadding,
                                   sitePanelMargin + sitePanelPadding, sitePanelMargin + sitePanelPadding);
        if (child) layout->addWidget(child);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The extra half pixel puts the 1-pixel pen on whole pixels: a 200 by 100 widget gives a
        // box from (4.5, 4.5) to (195.5, 95.5).
        const QRectF box = QRectF(rect()).adjusted(sitePanelMargin + 0.5, sitePanelMargin + 0.5, -sitePanelMargin - 0.5,
                                                   -sitePanelMargin - 0.5);
        if (style_ == SitePanelStyle::basic) {
            QLinearGradient gradient(box.topLeft(), box.bottomLeft());
            gradient.setColorAt(0, SitePageTheme::panelColor());
            // The gradient reaches the background colour at 30% of the height and stays flat
            // below.
            gradient.setColorAt(0.3, SitePageTheme::backgroundColor());
            gradient.setColorAt(1, SitePageTheme::backgroundColor());
            painter.fillRect(box, gradient);
            painter.setPen(QPen(QColor(0xFF000000), 1));
            painter.drawRect(box);
            return;
        }
        // Both site and auth reach this branch, so they paint the same.
        painter.setPen(QPen(QColor(255, 255, 255, 40), 1));
        painter.setBrush(QColor(60, 60, 60, 90));
        painter.drawRoundedRect(box, 20, 20);
    }

private:
    SitePanelStyle style_;
};

// Four soft glows near the corners and the bottom edge of a rounded box.
class PresentationGlows : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        // The clip matches the radius-20 rounded box that a SitePanel paints, so the glows stay
        // inside its corners.
        clip.addRoundedRect(QRectF(rect()), 20, 20);
        painter.setClipPath(clip);
        // Each glow's radius is 45% of the longer side: 400 by 200 gives 180.
        const double w = width(), h = height(), r = std::max(w, h) * 0.45;
        const struct {
            QPointF centre;
            QColor colour;
        } glows[] = {
            {{w * 0.1, h * 0.1}, QColor(0x9C, 0x27, 0xB0, 120)},  // purple
            {{w * 0.9, h * 0.15}, QColor(0x67, 0x3A, 0xB7, 120)},  // deep purple
            {{w * 0.15, h * 0.9}, QColor(0x3F, 0x51, 0xB5, 110)},  // indigo
            {{w * 0.6, h * 1.0}, QColor(0xE0, 0x40, 0xFB, 90)},    // purple accent
        };
        for (const auto& glow : glows) {
            QRadialGradient gradient(glow.centre, r);
            gradient.setColorAt(0, glow.colour);
            QColor clear = glow.colour;
            clear.setAlpha(0);
            gradient.setColorAt(1, clear);
            // Every glow fills the whole rect; outside its radius the gradient is fully
            // transparent, so the four layers only add colour near their centres.
            painter.fillRect(rect(), gradient);
        }
    }
};

}  // namespace

const QColor& SitePageTheme::backgroundColor() {
    // Built once on first call and returned by reference, so callers may keep the reference.
    static const QColor colour(0xFF0F0F0F);
    return colour;
}

const QColor& SitePageTheme::panelColor() {
    static const QColor colour(0xFF1C1C1F);
    return colour;
}

QString toString(SitePanelStyle style) {
    switch (style) {
        case SitePanelStyle::basic: return QStringLiteral("SitePanelStyle.basic");
        case SitePanelStyle::site: return QStringLiteral("SitePanelStyle.site");
        case SitePanelStyle::auth: return QStringLiteral("SitePanelStyle.auth");
    }
    // Reached only for a value outside the three enumerators; the result is an empty string.
    return {};
}

SitePanel::SitePanel(QWidget* child, SitePanelStyle style, QWidget* parent)
    : ThemeScope(ThemeBuilder::buildDarkTheme(colorFromArgb(seedColor)), nullptr, parent), style_(style), child_(child) {
    setContent(new PanelTheme(PanelThemeLevel::level1, new SitePanelBox(child, style)));
}

SitePageBackground::SitePageBackground(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
    auto* layout = new QVBoxLayout(this);
    // The 20-pixel inset keeps the child inside the rounded border drawn in paintEvent.
    layout->setContentsMargins(20, 20, 20, 20);
    if (child) layout->addWidget(child);
}

void SitePageBackground::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The centre sits at 85% across and 90% down; the radius is the longer side, so the colour
    // fades to black toward the top left.
    QRadialGradient gradient(QPointF(box.width() * 0.85, box.height() * 0.9), std::max(box.width(), box.height()));
    gradient.setColorAt(0, QColor(0xFF10204A));
    gradient.setColorAt(1, QColor(0xFF000000));
    painter.setBrush(gradient);
    painter.setPen(QPen(QColor(255, 255, 255, 40), 1));
    painter.drawRoundedRect(box, 20, 20);
}

PresentationWidget::PresentationWidget(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void PresentationWidget::paintEvent(QPaintEvent*) {
    // Once the first frame is drawn, the glows come with the next one.
    if (glowsShown_ || scheduled_) return;
    scheduled_ = true;
    // A zero timer with this as context runs on the next event-loop pass and is dropped if the
    // widget is destroyed first.
    QTimer::singleShot(0, this, [this] { showGlows(); });
}

void PresentationWidget::showGlows() {
    glowsShown_ = true;
    // The zero-margin layout lets the glow panel fill the whole widget.
    layout()->addWidget(new SitePanel(new PresentationGlows(), SitePanelStyle::basic));
}

SiteAppIcon::SiteAppIcon(QWidget* parent) : QWidget(parent) { setFixedSize(64, 64); }

void SiteAppIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // The gradient runs diagonally from the top-left to the bottom-right corner of the 64 by 64
    // icon.
    QLinearGradient gradient(0, 0, 64, 64);
    gradient.setColorAt(0, QColor(SitePanel::seedColor));
    gradient.setColorAt(1, QColor(0xFF3F2FB0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    // A 60 by 60 square inset by 2 on each side.
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 14, 14);
    // A "Z" drawn as a rising trading line.
    painter.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({QPointF(18, 20), QPointF(46, 20), QPointF(18, 44), QPointF(46, 44)}));
}

SiteFormHolder::SiteFormHolder(QWidget* panel, bool limitSize, QWidget* parent)
    : QWidget(parent), panel_(panel), limitSize_(limitSize) {
    // Parented but not put in a layout: place() sets the panel's geometry itself.
    panel_->setParent(this);
}

QSize SiteFormHolder::sizeHint() const {
    // The width is at least minimumPanelWidth, the height is the panel's own.
    return panel_->sizeHint().expandedTo(QSize(SiteFormLayout::minimumPanelWidth, 0));
}

QSize SiteFormHolder::minimumSizeHint() const {
    const QSize panel = panel_->minimumSizeHint().expandedTo(panel_->minimumSize());
    // This minimum height is what makes the resizable scroll area scroll rather than squeeze the
    // panel.
    return limitSize_ ? QSize(std::max(SiteFormLayout::minimumPanelWidth, panel.width()), panel.height()) : panel;
}

void SiteFormHolder::resizeEvent(QResizeEvent*) { place(); }

bool SiteFormHolder::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) {
        // A child's size change posts LayoutRequest to its parent; updateGeometry passes the
        // change up to the scroll area before the panel is placed again.
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}

// Example with limitSize, holder 800 by 500, panel minimum 250 by 300, hint height 450: w =
// min(800, 600) = 600, h = min(450, 500, 600) = 450, placed at (100, 25). With a holder 200 high,
// h is clamped up to 300 and y to 0.
void SiteFormHolder::place() {
    const QSize minimum = panel_->minimumSizeHint().expandedTo(panel_->minimumSize());
    int w = std::min(width(), limitSize_ ? SiteFormLayout::maximumPanelWidth : width());
    // In a holder narrower than 200, width() wins: a 150-wide holder gives w = 150.
    if (limitSize_) w = std::max(w, std::min(SiteFormLayout::minimumPanelWidth, width()));
    // The lower bound is the panel's minimum width, but never more than the holder's width.
    w = std::clamp(w, std::min(minimum.width(), width()), panel_->maximumWidth());
    const QSize size = panel_->sizeHint().expandedTo(minimum);
    // Height-for-width lets wrapped text report its height at the chosen width.
    int h = panel_->hasHeightForWidth() ? panel_->heightForWidth(w) : size.height();
    h = std::min({h, height(), limitSize_ ? SiteFormLayout::maximumPanelHeight : height()});
    // Never below what the content needs: the area scrolls instead.
    h = std::clamp(h, minimum.height(), std::max(minimum.height(), panel_->maximumHeight()));
    // y is kept at 0 or more, so a panel taller than the holder starts at the top.
    panel_->setGeometry((width() - w) / 2, std::max(0, (height() - h) / 2), w, h);
}

SiteFormLayout::SiteFormLayout(QWidget* panel, bool limitSize, QWidget* parent)
    : QWidget(parent), presentation_(new PresentationWidget(this)), panel_(panel) {
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    // A resizable scroll area sizes the holder to the viewport but not below its minimumSizeHint,
    // which is where scrolling starts.
    scroll_->setWidgetResizable(true);
    scroll_->setAlignment(Qt::AlignCenter);
    // Transparent over the glows; a style sheet here would restyle the whole form.
    scroll_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    // Only the vertical bar is styled: 6 pixels wide, transparent track, no arrow buttons.
    scroll_->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 70); border-radius: 3px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    // Held aside until the first show: the scroll area measures what it takes in, and the panel's
    // texts only read the page's language once the form is inside the page.
    holder_ = new SiteFormHolder(panel, limitSize, this);
    holder_->hide();
    // raise keeps the scroll area, and so the form, above the glows.
    scroll_->raise();
}

void SiteFormLayout::showEvent(QShowEvent* event) {
    // Only the first show installs the holder; later shows find it already set.
    if (!scroll_->widget()) {
        scroll_->setWidget(holder_);
        holder_->setAutoFillBackground(false);  // the scroll area fills what it takes in
        holder_->show();
    }
    QWidget::showEvent(event);
}

QSize SiteFormLayout::sizeHint() const { return holder_->sizeHint(); }

// Zero minimum height: the form scrolls instead, so the layout can be squeezed vertically but not
// below the holder's minimum width.
QSize SiteFormLayout::minimumSizeHint() const { return {holder_->minimumSizeHint().width(), 0}; }

void SiteFormLayout::resizeEvent(QResizeEvent*) {
    // Both children fill the whole widget, the glows under the scroll area.
    presentation_->setGeometry(rect());
    scroll_->setGeometry(rect());
}

}  // namespace zt
