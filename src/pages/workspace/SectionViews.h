#pragma once

#include <QString>
#include <QUrl>
#include <optional>
#include <QWidget>
#include <functional>
#include <memory>

#include "presentation/theming/ThemedWidget.h"

namespace zt {

class DataAnalysisService;

class AssetsService;
class BrokersService;
class Clock;
class DialogHostPort;
class MetricsProvider;
class SectionContext;
class TradingIconsService;
class UserContext;

// A section view that stands in until its own view is built: an empty panel bound to its
// section id, or a centred text.
class SectionPlaceholder : public ThemedWidget {
    Q_OBJECT
public:
    SectionPlaceholder(QString sectionId, QString text = {}, QWidget* parent = nullptr);
    const QString& sectionId() const { return sectionId_; }
    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString sectionId_;
    QString text_;
};

// What the section views are made with.
struct SectionViewServices {
    std::function<UserContext&()> userContext;
    DialogHostPort* dialogs = nullptr;  // where a journal's catalogue opens
    // Makes the charting section's view; none: a placeholder stands for it.
    std::function<QWidget*(const SectionContext&)> chartingSection;
    // The screener's market; none: the screener shows its spinner only.
    BrokersService* brokers = nullptr;
    // The screener's re-sort timer; none: the system clock.
    std::shared_ptr<Clock> clock{};
    // The screener's ticker icons.
    TradingIconsService* icons = nullptr;
    // The metrics section's metrics, and the maker's site its terms-of-use link opens.
    MetricsProvider* metrics = nullptr;
    std::function<std::optional<QUrl>()> vendorSite{};
    std::function<bool(const QUrl&)> openUrl{};
    // What the journals show; none: their gadgets show the analysis error.
    DataAnalysisService* analysis = nullptr;
    // The rates of the journals' assets gadget; none: it shows no totals.
    AssetsService* assets = nullptr;
};

// The view of a section by its type: "charting_section", "journal_section", "metrics_section",
// "screener_section", "watchlists_section"; any other shows the invalid-section text.
namespace SectionViews {
inline constexpr const char* invalidSectionText = "Invalid section - please contact support.";
QWidget* make(const SectionContext& section, const SectionViewServices& services);
}  // namespace SectionViews

}  // namespace zt
