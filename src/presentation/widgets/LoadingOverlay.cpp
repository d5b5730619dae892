#include "presentation/widgets/LoadingOverlay.h"

#include "presentation/theming/ApplicationTheme.h"
#include "presentation/widgets/ExtendedProgressIndicator.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace zt {

// The overlay: a dimmed page with a centred spinner and the progress text below it. It takes
// the pointer so the page below cannot be used while it shows.
class LoadingOverlay::Layer : public ThemedWidget {
public:
    explicit Layer(QWidget* parent) : ThemedWidget(parent), spinner_(new ExtendedProgressIndicator(50, this)) {
        spinner_->resize(50, 50);
    }

    std::optional<LocalizedText> text;

    // The spinner, a gap of 50 pixels and the text's plate, centred. On a page too short for
    // them the gap shrinks (to 8 pixels at least) before anything is cut.
    void place() {
        const double plateHeight = text ? textMetrics().height() + 2 * platePadding : 0;
        double gap = text ? 50 - platePadding : 0;
        if (text) gap = std::clamp(height() - spinnerSize - plateHeight, 8.0, gap);
        const double column = spinnerSize + gap + plateHeight;
        const double top = std::max(0.0, (height() - column) / 2);
        spinner_->move(static_cast<int>((width() - spinnerSize) / 2), static_cast<int>(top));
        plateTop_ = top + spinnerSize + gap;
        update();
    }

    // Where the progress text's plate is painted, in the overlay's coordinates.
    QRectF plate() const {
        if (!text) return {};
        const QFontMetricsF metrics = textMetrics();
        const double w = metrics.horizontalAdvance(text->resolve(this)) + 16;
        return {(width() - w) / 2, plateTop_, w, metrics.height() + 2 * platePadding};
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    void appearanceChanged() override {
        place();
        ThemedWidget::appearanceChanged();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 110));
        if (!text) return;
        // The text sits on a level1 plate so it reads on the dimmed page in either theme.
        const PanelThemeData& level1 = ApplicationTheme::panelOf(this, PanelThemeLevel::level1);
        const QString message = text->resolve(this);
        const QRectF plate = this->plate();
        painter.setRenderHint(QPainter::Antialiasing);
        paintPanelBox(painter, plate, level1, ApplicationTheme::of(this));
        painter.setFont(level1.normal.font());
        painter.setPen(level1.normal.qcolor());
        painter.drawText(plate, Qt::AlignCenter, message);
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }

private:
    static constexpr double spinnerSize = 50;
    static constexpr double platePadding = 4;
    QFontMetricsF textMetrics() const {
        return QFontMetricsF(ApplicationTheme::panelOf(this, PanelThemeLevel::level1).normal.font());
    }

    ExtendedProgressIndicator* spinner_;
    double plateTop_ = 0;
};

LoadingOverlay::LoadingOverlay(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child_) layout->addWidget(child_);
    layer_ = new Layer(this);
    layer_->hide();
}

LoadingOverlay* LoadingOverlay::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* overlay = qobject_cast<LoadingOverlay*>(const_cast<QWidget*>(w))) return overlay;
    return nullptr;
}

void LoadingOverlay::showOverlay(std::optional<LocalizedText> progressText) {
    layer_->text = std::move(progressText);
    layer_->setGeometry(rect());
    layer_->place();
    layer_->raise();
    layer_->show();
}

void LoadingOverlay::hideOverlay() { layer_->hide(); }

void LoadingOverlay::setProgressText(std::optional<LocalizedText> progressText) {
    layer_->text = std::move(progressText);
    layer_->place();
}

bool LoadingOverlay::isOverlayVisible() const { return !layer_->isHidden(); }

QRect LoadingOverlay::progressTextArea() const { return layer_->plate().toAlignedRect(); }

QString LoadingOverlay::progressText() const { return layer_->text ? layer_->text->resolve(this) : QString(); }

void LoadingOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layer_->setGeometry(rect());
}

}  // namespace zt
