#include "l10n/AppLocalizations.h"

#include <iterator>

namespace zt {
namespace {

// Questions keep a no-break space (U+00A0) before their question mark.
const CatalogueEntry frEntries[] = {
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
    {TextId::indicatorsColumnName, "Nom"},
    {TextId::indicatorsColumnVersion, "Version"},
    {TextId::indicatorsColumnAuthor, "Auteur"},
    {TextId::indicatorsColumnCategories, "Catégories"},
    {TextId::indicatorsNew, "Nouveau..."},
    {TextId::indicatorsNewTooltip, "Créer un nouvel indicateur."},
    {TextId::indicatorsActives, "Actifs"},
    {TextId::indicatorsActivesTooltip, "Afficher uniquement les indicateurs actifs"},
    {TextId::indicatorsFavorites, "Favoris"},
    {TextId::indicatorsFavoritesTooltip, "Afficher uniquement les indicateurs favoris"},
    {TextId::indicatorFavoriteTooltip, "Comme favori ou non"},
    {TextId::indicatorAddRemoveTooltip, "Ajouter/Supprimer l'indicateur du graphique"},
    {TextId::indicatorVisibilityTooltip, "Basculer la visibilité de l'indicateur"},
    {TextId::indicatorSettingsTooltip, "Modifier les paramètres de l'indicateur"},
    {TextId::indicatorEditTooltip, "Modifier le script de l'indicateur"},
    {TextId::indicatorDeleteTooltip, "Supprimer le script de l'indicateur"},
    {TextId::indicatorCannotDelete, "Impossible de supprimer"},
    {TextId::indicatorCannotDeleteText, "Vous ne pouvez pas supprimer cet indicateur, vous n'en êtes pas le propriétaire."},
    {TextId::indicatorDeleteQuestion, "Êtes-vous sûr de vouloir supprimer cet indicateur?"},
    {TextId::close, "Fermer"},
    {TextId::indicatorCompile, "Compiler"},
    {TextId::indicatorNameHelp, "Nom de l'indicateur"},
    {TextId::indicatorVersionHelp, "Version de l'indicateur"},
    {TextId::indicatorVersionLabel, "La version"},
    {TextId::indicatorAuthorHelp, "Auteur de l'indicateur"},
    {TextId::indicatorCategoriesHelp, "Catégories de l'indicateur"},
    {TextId::indicatorEnterCategories, "Entrez vos catégories..."},
    {TextId::indicatorProperties, "Propriétés"},
    {TextId::indicatorPropertiesHelp, "Propriétés de l'indicateur"},
    {TextId::indicatorErrorAtLine, "Erreur à la ligne."},
    {TextId::indicatorCompilationCompleted, "Compilation terminée."},
    {TextId::indicatorSaveQuestion, "Vous devez entrer un nom, une version et un auteur pour sauvegarder ; sinon, aucune modification ne sera enregistrée. Voulez-vous quitter ?"},
    {TextId::indicatorSaveFailedQuestion, "L'indicateur n'a pas pu être enregistré. Voulez-vous quitter sans enregistrer ?"},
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
    {TextId::tourConnectUserTitle, "Connectez-vous et lib\u00e9rez votre potentiel de trading"},
    {TextId::tourConnectUserText,
     "Faites le premier pas vers une exp\u00e9rience de trading fluide. Connectez-vous ou cr\u00e9ez un compte "
     "pour acc\u00e9der \u00e0 des outils puissants, \u00e0 des analyses personnalis\u00e9es et \u00e0 tout le "
     "potentiel de la plateforme. Votre parcours commence ici\u00a0: connectez-vous maintenant et plongez dans "
     "les march\u00e9s en toute confiance\u00a0!"},
    {TextId::tourAddTickerTitle, "Ajouter des tickers/symboles"},
    {TextId::tourAddTickerText,
     "Ouvrez la fen\u00eatre pour ajouter ou g\u00e9rer vos tickers et symboles et suivre les march\u00e9s qui "
     "vous int\u00e9ressent."},
    {TextId::tourConnectBrokerTitle, "Connectez votre courtier et commencez \u00e0 trader"},
    {TextId::tourConnectBrokerText,
     "Liez votre compte de courtage pour profiter de toutes les fonctions de trading. Analysez les tendances "
     "du march\u00e9, suivez des tickers et passez vos ordres en toute fluidit\u00e9. Cette \u00e9tape "
     "essentielle vous donne acc\u00e8s aux donn\u00e9es en temps r\u00e9el pour prendre des d\u00e9cisions de "
     "trading \u00e9clair\u00e9es."},
    {TextId::tourToolingTitle, "Bo\u00eete \u00e0 outils d\u2019analyse technique"},
    {TextId::tourToolingText,
     "Explorez un large \u00e9ventail d\u2019outils d\u2019analyse technique pour affiner vos strat\u00e9gies "
     "de trading. Des lignes de tendance au profil de volume et bien plus, cette section offre tout ce "
     "qu\u2019il faut pour analyser efficacement les mouvements du march\u00e9."},
    {TextId::tourCreateOrderTitle, "Cr\u00e9ation d\u2019ordres"},
    {TextId::tourCreateOrderText,
     "Cr\u00e9ez et g\u00e9rez facilement vos ordres avec pr\u00e9cision. Choisissez des ordres au "
     "march\u00e9, \u00e0 cours limit\u00e9 ou stop, et ajustez vos param\u00e8tres pour ex\u00e9cuter des "
     "transactions conformes \u00e0 votre strat\u00e9gie."},
    {TextId::tourJournalTitle, "Acc\u00e8s au journal de trading"},
    {TextId::tourJournalText,
     "Suivez et analysez vos performances de trading sans effort. Ouvrez votre journal de trading "
     "d\u00e9taill\u00e9 pour revoir vos transactions pass\u00e9es, rep\u00e9rer des tendances et affiner vos "
     "strat\u00e9gies."},
    {TextId::tourIndicatorsTitle, "Indicateurs"},
    {TextId::tourIndicatorsText,
     "Enrichissez votre analyse gr\u00e2ce \u00e0 un large choix d\u2019indicateurs personnalisables. "
     "Visualisez les tendances, rep\u00e9rez les opportunit\u00e9s et prenez des d\u00e9cisions de trading "
     "fond\u00e9es sur les donn\u00e9es."},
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
    {TextId::workspaceNotSaved, "L'espace de travail n'a pas pu être enregistré"},
    {TextId::back, "Retour"},
    {TextId::signInTitle, "Connexion"},
    {TextId::resetPasswordTitle, "Réinitialiser votre mot de passe"},
    {TextId::updatePasswordTitle, "Choisir un nouveau mot de passe"},
    {TextId::registerTitle, "Créer votre compte"},
    {TextId::accountSelectionTitle, "Comment souhaitez-vous commencer\u00a0?"},
    {TextId::createAccountTitle, "Créer votre compte gratuit"},
    {TextId::sectionTrading, "Trading"},
    {TextId::sectionJournal, "Journal"},
    {TextId::sectionSignals, "Signaux"},
    {TextId::journalRenameTitle, "Modifier votre nom d\u2019affichage"},
    {TextId::journalRenameField, "Saisissez votre nom d\u2019affichage"},
    {TextId::edit, "Modifier"},
    {TextId::journalDeleteQuestion, "\u00cates-vous s\u00fbr de vouloir supprimer ce journal\u00a0?"},
    {TextId::routeHome, "Accueil"},
    {TextId::routeAccount, "Compte"},
    {TextId::routeResetPassword, "R\u00e9initialiser le mot de passe"},
    {TextId::routeRegister, "S\u2019inscrire"},
    {TextId::networkDisconnected, "D\u00e9connect\u00e9"},
    {TextId::networkUnstable, "Instable"},
    {TextId::networkSlow, "Lent"},
    {TextId::networkCommunicationIssues, "Probl\u00e8mes de communication d\u00e9tect\u00e9s"},
    {TextId::networkConnected, "Connect\u00e9"},
};

}  // namespace

// The catalogue is a function-local static. It is built on the first call, and C++ runs that
// initialization only once, even when threads race on it. Every caller then gets a reference to
// the same object, which lives until the program ends. The table it is built from also has static
// storage, so the table outlives every caller too.
const TextCatalogue& catalogueFr() {
    // std::size counts the table's rows at compile time, so the count always matches the
    // initializer list above. The cast narrows that size_t count to an int.
    static const TextCatalogue catalogue{"fr", frEntries, static_cast<int>(std::size(frEntries))};
    return catalogue;
}

}  // namespace zt
