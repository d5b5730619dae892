#include "presentation/widgets/LoadingOverlay.h"

#include "presentation/theming/ApplicationTheme.h"
#include "presentation/widgets/ExtendedProgressIndicator.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace zt {

// The overlay: a dimmed page with a centred spinner and the progress text below it. It takes
// the pointer so the page below cannot be used while it shows.
class LoadingOverlay::Layer : public ThemedWidget {
public:
    explicit Layer(QWidget* parent) : ThemedWidget(parent), spinner_(new ExtendedProgressIndicator(50, this)) {
        spinner_->resize(50, 50);
    }

    std::optional<LocalizedText> text;

    void place() {
        const double textHeight =
            text ? QFontMetricsF(ApplicationTheme::panelOf(this, PanelThemeLevel::level1).normal.font()).height() : 0;
        const double column = 50 + (text ? 50 + textHeight : 0);
        const double top = (height() - column) / 2;
        spinner_->move(static_cast<int>((width() - 50) / 2), static_cast<int>(top));
        textTop_ = top + 100;
        update();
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
        const QFontMetricsF metrics(level1.normal.font());
        const double w = metrics.horizontalAdvance(message) + 16, h = metrics.height() + 8;
        const QRectF plate((width() - w) / 2, textTop_ - 4, w, h);
        painter.setRenderHint(QPainter::Antialiasing);
        paintPanelBox(painter, plate, level1, ApplicationTheme::of(this));
        painter.setFont(level1.normal.font());
        painter.setPen(level1.normal.qcolor());
        painter.drawText(plate, Qt::AlignCenter, message);
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }

private:
    ExtendedProgressIndicator* spinner_;
    double textTop_ = 0;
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

QString LoadingOverlay::progressText() const { return layer_->text ? layer_->text->resolve(this) : QString(); }

void LoadingOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layer_->setGeometry(rect());
}

}  // namespace zt
