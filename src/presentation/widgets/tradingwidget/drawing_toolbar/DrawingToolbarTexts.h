#pragma once

#include <QString>

#include "l10n/AppLocalizations.h"

namespace zt {

// A text of the drawing toolbar in the three languages (UTF-8).
struct DrawingToolbarText {
    const char* en;
    const char* fr;
    const char* es;

    // The form of the texts' language; English for any other.
    QString in(const AppLocalizations& texts) const {
        const QString& code = texts.languageCode();
        if (code == QLatin1String("fr")) return QString::fromUtf8(fr);
        if (code == QLatin1String("es")) return QString::fromUtf8(es);
        return QString::fromUtf8(en);
    }
};

namespace DrawingToolbarTexts {
inline constexpr DrawingToolbarText templateLabel{"Template", "Modèle", "Plantilla"};
inline constexpr DrawingToolbarText deleteTemplateQuestion{"Are you sure you wish to delete this template?",
                                                           "Êtes-vous sûr de vouloir supprimer ce modèle ?",
                                                           "¿Estás seguro de que deseas eliminar esta plantilla?"};
inline constexpr DrawingToolbarText provideName{"Please, provide a name for your template",
                                                "Veuillez fournir un nom pour votre modèle",
                                                "Por favor, proporciona un nombre para tu plantilla"};
inline constexpr DrawingToolbarText templateName{"Template name", "Nom du modèle", "Nombre de la plantilla"};
inline constexpr const char* pixels = "px";
}  // namespace DrawingToolbarTexts

}  // namespace zt
