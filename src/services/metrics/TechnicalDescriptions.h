#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace zt {

class AppLocalizations;

// The short explanation of a technical metric, by the metric's id ("RSI", "Volatility"), in the
// given language; nothing for an id that is not a technical metric's.
std::optional<QString> technicalDescription(const QString& id, const AppLocalizations& language);

// The ids of the technical metrics in catalogue order.
const QStringList& technicalMetricIds();

// The descriptions in the active language at each read, so a change of language shows at once.
class TechnicalDescriptions {
public:
    using LanguageSource = std::function<const AppLocalizations&()>;

    explicit TechnicalDescriptions(LanguageSource activeLanguage) : activeLanguage_(std::move(activeLanguage)) {}

    std::optional<QString> description(const QString& id) const { return technicalDescription(id, activeLanguage_()); }

private:
    LanguageSource activeLanguage_;
};

}  // namespace zt
