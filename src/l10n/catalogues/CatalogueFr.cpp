#include "l10n/AppLocalizations.h"

#include <iterator>

namespace zt {
namespace {

// Questions keep a no-break space (U+00A0) before their question mark.
const CatalogueEntry entries[] = {
    {TextId::warning, "Avertissement"},
    {TextId::cancel, "Annuler"},
    {TextId::yes, "Oui"},
    {TextId::no, "Non"},
    {TextId::ok, "D'accord"},
    {TextId::save, "Enregistrer"},
    {TextId::next, "Suivant"},
    {TextId::done, "Terminé"},
    {TextId::confirmation, "Confirmation"},
    {TextId::reconnectQuestion, "Reconnecter\u00a0?"},
    {TextId::reconnectMessage,
     "Souhaitez-vous vous reconnecter à votre courtier précédemment connecté\u00a0?"},
    {TextId::reconnect, "Reconnecter"},
    {TextId::disconnect, "Déconnecter"},
    {TextId::connectingToTheBroker, "Connexion au courtier..."},
    {TextId::connectFirstTitle, "Connectez-vous d'abord à DurazodAzodiza"},
    {TextId::connectFirstMessage,
     "Veuillez vous connecter à votre compte DurazodAzodiza avant de tenter de connecter votre "
     "courtier."},
    {TextId::connectFirstDetail,
     "L'accès aux fonctions de courtage n'est disponible qu'une fois connecté à DurazodAzodiza."},
    {TextId::apiKeyLabel, "Clé API"},
    {TextId::apiSecretLabel, "Secret API"},
    {TextId::apiPassphraseLabel, "Phrase de passe API"},
    {TextId::apiKeyInstructions,
     "Veuillez remplir les champs ci-dessous avec les informations de clé API depuis la section "
     "Profil ou Paramètres de votre compte sur la plateforme d'échange."},
    {TextId::apiKeyAccountLine, "Si vous n'avez pas encore de compte, vous pouvez vous inscrire ici :"},
    {TextId::apiKeyWarningLead, "Important :"},
    {TextId::apiKeyWarning, "Générez une nouvelle clé API et utilisez-la exclusivement pour l'application Zentrel Trading."},
    {TextId::apiKeyConnect, "Connecter"},
    {TextId::apiKeyRememberMe, "Se souvenir de moi"},
    {TextId::apiKeyConsent,
     "En cliquant sur 'Connecter', je confirme avoir lu et accepté les conditions d'utilisation, et "
     "j'accepte tous les risques."},
    {TextId::cancelThisOrder, "Annuler cet ordre\u00a0?"},
    {TextId::closeThePositionQuestion, "Fermer la position\u00a0?"},
    {TextId::closeThePosition, "Fermer la position"},
    {TextId::positionAsset, "Actif\u00a0: "},
    {TextId::positionAvgFillPrice, "Prix moyen d'exécution\u00a0: "},
    {TextId::positionPnL, "Gain/perte\u00a0: "},
    {TextId::deleteDrawingQuestion, "Êtes-vous sûr de vouloir supprimer ce dessin\u00a0?"},
    {TextId::issue, "Problème..."},
    {TextId::enterYourCategories, "Saisissez vos catégories..."},
    {TextId::noSuchData, "Aucune donnée disponible, êtes-vous connecté au broker?"},
    {TextId::pickAPeriod, "Choisissez une période..."},
    {TextId::resetTheDates, "Réinitialiser les dates"},
    {TextId::last3Days, "3 derniers jours"},
    {TextId::last7Days, "7 derniers jours"},
    {TextId::last30Days, "30 derniers jours"},
    {TextId::last90Days, "90 derniers jours"},
    {TextId::last180Days, "180 derniers jours"},
    {TextId::lastYear, "Dernière année"},
    {TextId::last2Years, "2 dernières années"},
    {TextId::last3Years, "3 dernières années"},
    {TextId::orderTypeMarket, "Marché"},
    {TextId::orderTypeLimit, "Limite"},
    {TextId::orderTypeStop, "Stop"},
    {TextId::orderTypeStopLimit, "Stop-Limite"},
    {TextId::orderTypeOco, "OCO"},
    {TextId::orderTypeTrailing, "Suiveur"},
    {TextId::recents, "Récents"},
    {TextId::allIcons, "Toutes les icônes"},
    {TextId::feedback, "Retour d'expérience"},
    {TextId::featuresTour, "Tour des fonctionnalités"},
    {TextId::saveAs, "Enregistrer sous..."},
    {TextId::reset, "Réinitialiser..."},
    {TextId::provideLayoutName, "Veuillez fournir un nom pour votre agencement"},
    {TextId::layoutName, "Nom de l'agencement"},
    {TextId::unableToSave, "Impossible d'enregistrer"},
    {TextId::nameAlreadyUsed, "Ce nom est déjà utilisé"},
    {TextId::deleteLayoutQuestion, "Êtes-vous sûr de vouloir supprimer cet agencement?"},
    {TextId::profile, "Profil"},
    {TextId::disconnectAccount, "Déconnexion"},
    {TextId::connectAccount, "Connexion..."},
    {TextId::unexpectedError, "Erreur inattendue"},
    {TextId::back, "Retour"},
    {TextId::signInTitle, "Connexion"},
    {TextId::resetPasswordTitle, "Réinitialiser votre mot de passe"},
    {TextId::updatePasswordTitle, "Choisir un nouveau mot de passe"},
    {TextId::registerTitle, "Créer votre compte"},
    {TextId::accountSelectionTitle, "Comment souhaitez-vous commencer\u00a0?"},
    {TextId::createAccountTitle, "Créer votre compte gratuit"},
};

}  // namespace

const TextCatalogue& catalogueFr() {
    static const TextCatalogue catalogue{"fr", entries, static_cast<int>(std::size(entries))};
    return catalogue;
}

}  // namespace zt
