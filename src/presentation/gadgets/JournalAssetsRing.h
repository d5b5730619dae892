#pragma once

#include "presentation/gadgets/JournalAssetsModel.h"

#include <QWidget>
#include <vector>

class QChart;
class QChartView;
class QPieSeries;

namespace zt {

// The ring of the assets gadget: one section per balance around a hole of 30 px, 15 px thick,
// the hovered balance's 25 px; each section titled with its weight in percent at the middle of
// the ring. Pointing at a section reports its row; leaving it reports -1.
class JournalAssetsRing : public QWidget {
    Q_OBJECT
public:
    static constexpr double holeRadius = 30;
    static constexpr double thickness = 15;
    static constexpr double hoveredThickness = 25;
    static constexpr int boxSize = 120;

    explicit JournalAssetsRing(QWidget* parent = nullptr);

    void setSections(std::vector<JournalAssetSection> sections);
    const std::vector<JournalAssetSection>& sections() const { return sections_; }
    // The row whose section is widened; -1 for none.
    void setHoveredRow(int row);
    int hoveredRow() const { return hoveredRow_; }
    // Changes move over 150 ms, linearly; off for still pictures.
    void setAnimated(bool animated);
    // The sections' titles, in section order, and those shown (where the arc holds them).
    QStringList titles() const;
    QStringList shownTitles() const;
    QChart* chart() const { return chart_; }

signals:
    void sectionHovered(int row);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    std::vector<JournalAssetSection> sections_;
    int hoveredRow_ = -1;
    QChartView* view_ = nullptr;
    QChart* chart_ = nullptr;
    QPieSeries* ring_ = nullptr;
    QPieSeries* hovered_ = nullptr;
};

}  // namespace zt
