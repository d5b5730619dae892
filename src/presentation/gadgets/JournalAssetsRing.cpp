/*
 * Draws the assets ring as two stacked pie series in one chart: a thin series that carries the
 * titles and a wider one that shows only the hovered section. setSections and setHoveredRow store
 * their value and rebuild both series from scratch. Hover on either series is reported as the row
 * stored on the slice.
 */
#include "presentation/gadgets/JournalAssetsRing.h"

#include "core/formatters/Formatter.h"
#include "presentation/theming/ThemeManager.h"

#include <QChart>
#include <QChartView>
#include <QEasingCurve>
#include <QEvent>
#include <QFontMetricsF>
#include <cmath>
#include <QGraphicsLayout>
#include <QPieSeries>
#include <QPieSlice>
#include <QVBoxLayout>

namespace zt {

namespace {

// A series filling the box: its outer radius and the hole in the box's measure.
QPieSeries* journalRingSeries(double outerRadius) {
    auto* series = new QPieSeries();
    // Sizes are fractions of the 120 px box: the 45 px outer radius gives 90/120 = 0.75, the
    // hovered 55 px gives 110/120, and the 30 px hole gives 60/120 = 0.5.
    series->setPieSize(2 * outerRadius / JournalAssetsRing::boxSize);
    series->setHoleSize(2 * JournalAssetsRing::holeRadius / JournalAssetsRing::boxSize);
    series->setHorizontalPosition(0.5);
    series->setVerticalPosition(0.5);
    return series;
}

}  // namespace

JournalAssetsRing::JournalAssetsRing(QWidget* parent) : QWidget(parent) {
    setFixedSize(boxSize, boxSize);
    chart_ = new QChart();
    chart_->legend()->hide();
    chart_->setBackgroundVisible(false);
    chart_->setMargins({0, 0, 0, 0});
    chart_->layout()->setContentsMargins(0, 0, 0, 0);
    chart_->setBackgroundRoundness(0);
    // The plot area fills the box exactly, so the series' size fractions are measured against the
    // box.
    chart_->setPlotArea(QRectF(0, 0, boxSize, boxSize));
    // The widened section lies under the others, so their titles stay on top.
    hovered_ = journalRingSeries(holeRadius + hoveredThickness);
    ring_ = journalRingSeries(holeRadius + thickness);
    chart_->addSeries(hovered_);
    chart_->addSeries(ring_);
    view_ = new QChartView(chart_, this);
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setStyleSheet(QStringLiteral("background: transparent"));
    view_->setAttribute(Qt::WA_TranslucentBackground);
    view_->setGeometry(0, 0, boxSize, boxSize);
    // Both series report through the same handler; leaving a slice, or a hover without a slice,
    // emits -1.
    auto report = [this](QPieSlice* slice, bool state) {
        const int index = state && slice ? static_cast<int>(slice->property("journalRow").toInt()) : -1;
        emit sectionHovered(index);
    };
    connect(ring_, &QPieSeries::hovered, this, report);
    connect(hovered_, &QPieSeries::hovered, this, report);
    setAnimated(true);
}

void JournalAssetsRing::setAnimated(bool animated) {
    chart_->setAnimationOptions(animated ? QChart::SeriesAnimations : QChart::NoAnimation);
    chart_->setAnimationDuration(150);
    chart_->setAnimationEasingCurve(QEasingCurve(QEasingCurve::Linear));
}

void JournalAssetsRing::setSections(std::vector<JournalAssetSection> sections) {
    sections_ = std::move(sections);
    rebuild();
}

void JournalAssetsRing::setHoveredRow(int row) {
    // Setting the same row again skips a rebuild, which would otherwise recreate every slice.
    if (row == hoveredRow_) return;
    hoveredRow_ = row;
    rebuild();
}

QStringList JournalAssetsRing::titles() const {
    QStringList out;
    for (const QPieSlice* slice : ring_->slices()) out << slice->label();
    return out;
}

QStringList JournalAssetsRing::shownTitles() const {
    QStringList out;
    for (const QPieSlice* slice : ring_->slices())
        if (slice->isLabelVisible()) out << slice->label();
    return out;
}

void JournalAssetsRing::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Titles take the theme's text style, so a palette or style change has to rebuild the slices.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) rebuild();
}

void JournalAssetsRing::rebuild() {
    // Both series are refilled in section order, so the nth slice of each belongs to the same
    // section.
    ring_->clear();
    hovered_->clear();
    TextStyle titleStyle = ThemeManager::defaultTextStyle().withSize(12).withWeight(400);
    const QFontMetricsF titleMetrics(titleStyle.font());
    for (const JournalAssetSection& section : sections_) {
        const bool isHovered = section.row == hoveredRow_;
        auto* slice = new QPieSlice(Formatter::formatPercentage(section.weight), section.weight);
        slice->setProperty("journalRow", section.row);
        // The hovered section turns transparent in the thin series and shows in the wide one
        // beneath it, so it looks widened while the others keep their colour.
        slice->setBrush(isHovered ? QColor(Qt::transparent) : section.color);
        slice->setPen(Qt::NoPen);
        // A title shows only where its section's arc holds it, so no title is cut by its neighbours.
        const double arc = section.weight / 100 * 2 * M_PI * (holeRadius + thickness / 2);
        slice->setLabelVisible(section.weight > 0 && arc >= titleMetrics.horizontalAdvance(slice->label()) + 4);
        slice->setLabelPosition(QPieSlice::LabelInsideNormal);
        slice->setLabelFont(titleStyle.font());
        slice->setLabelColor(titleStyle.qcolor());
        slice->setLabelArmLengthFactor(0);
        ring_->append(slice);

        // Every section gets an untitled twin in the wide series, so pointing at the widened part
        // reports the row too.
        auto* wide = new QPieSlice(QString(), section.weight);
        wide->setProperty("journalRow", section.row);
        wide->setBrush(isHovered ? section.color : QColor(Qt::transparent));
        wide->setPen(Qt::NoPen);
        wide->setLabelVisible(false);
        hovered_->append(wide);
    }
}

}  // namespace zt
