#pragma once

#include <QColor>
#include <optional>

#include "presentation/gadgets/GadgetStateDataAnalysisSupport.h"
#include "services/data_analysis/AnalysisEnums.h"

namespace zt {

class AppLocalizations;

// What a metric tile shows: its title, the 24-hour arrow when it has one, and the value text,
// coloured as a gain (true) or a loss (false).
struct JournalMetricFace {
    QString title;
    std::optional<AnalysisDirection> arrow;
    QString value;
    bool gain = true;
};

// One painted line: the title on the left, then the arrow and the value on the right. A title
// longer than the room left of the arrow and value wraps at its spaces onto the lines the tile's
// height holds; only a title that does not fit even so is elided.
class JournalMetricTile : public ThemedWidget {
    Q_OBJECT
public:
    explicit JournalMetricTile(JournalMetricFace face, QWidget* parent = nullptr);

    const JournalMetricFace& face() const { return face_; }
    void setFace(JournalMetricFace face);
    QColor valueColor() const;
    QColor arrowColor() const;
    // Where the parts are painted now.
    QRectF titleRect() const;
    QRectF valueRect() const;
    QRectF arrowRect() const;
    // The width the three parts need side by side.
    double neededWidth() const;
    // The title as painted: whole on one line, wrapped ("\n" between lines) or elided.
    QString shownTitle() const;
    // The room left of the arrow and the value.
    QRectF titleBox() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {1, 1}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    JournalMetricFace face_;
};

// A one-line tile of one journal metric over the section's period: its title, its 24-hour
// arrow and its value in the colour of a gain or a loss. The item's parameter names the metric.
class GadgetJournalMetric : public GadgetStateDataAnalysisSupport {
    Q_OBJECT
public:
    GadgetJournalMetric(EditableLayoutItemPtr item, std::shared_ptr<JournalSectionContext> section,
                        GadgetEnvironment environment, QWidget* parent = nullptr);

    // The metric the item names; none for a parameter that names none (the tile stays empty).
    const std::optional<AnalysisMetrics>& metric() const { return metric_; }
    JournalMetricTile* tile() const;

    // What the tile shows of the metric over (from, to].
    static JournalMetricFace faceOf(const AnalysisSummary& summary, std::optional<AnalysisMetrics> metric,
                                    const std::optional<QDateTime>& from, const std::optional<QDateTime>& to,
                                    const AppLocalizations& texts);

    // The risk score's whole part out of 10, a loss above 5; "—/10" for a score that is not finite.
    static JournalMetricFace riskScoreFace(double score, const AppLocalizations& texts);

protected:
    QWidget* buildAnalysisContent() override;
    void refreshAnalysisContent() override;

private:
    JournalMetricFace currentFace() const;

    std::optional<AnalysisMetrics> metric_;
};

}  // namespace zt
