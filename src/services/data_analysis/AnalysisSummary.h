#pragma once

#include <QDateTime>
#include <vector>

#include "core/enums/EnumInfo.h"

namespace zt {

ZT_ENUM(AnalysisStatus, error, loading, ready)
ZT_ENUM(AnalysisDirection, up, down)

// The journal's analysis of the trader's orders, positions and transactions. A new one is empty:
// status error, no spots, directions up, amounts 0.
struct AnalysisSummary {
    AnalysisStatus status = AnalysisStatus::error;
    std::vector<QDateTime> spots;
    AnalysisDirection pnlDirection = AnalysisDirection::up;
    AnalysisDirection equityDirection = AnalysisDirection::up;
    double realizedPnl = 0;
    double equity = 0;
};

}  // namespace zt
