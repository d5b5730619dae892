/*
 * Holds the English forms of the interface texts as a static table of identifier and UTF-8 text
 * pairs, exposed as a TextCatalogue under the code "en". AppLocalizations turns it into the
 * English object, which has no fallback of its own. French and Spanish then copy from that object
 * every text their own tables leave out, so an entry here also serves those languages wherever
 * they are silent.
 */
#include "l10n/AppLocalizations.h"

#include <iterator>

namespace zt {
namespace {

const CatalogueEntry entries[] = {
    {TextId::warning, "Warning"},
    {TextId::cancel, "Cancel"},
    {TextId::yes, "Yes"},
    {TextId::no, "No"},
    {TextId::ok, "Ok"},
    {TextId::save, "Save"},
    {TextId::next, "Next"},
    {TextId::done, "Done"},
    {TextId::confirmation, "Confirmation"},
    {TextId::reconnectQuestion, "Reconnect?"},
    {TextId::reconnectMessage, "Would you like to reconnect to your previously connected broker?"},
    {TextId::reconnect, "Reconnect"},
    {TextId::disconnect, "Disconnect"},
    {TextId::connectingToTheBroker, "Connecting to the Broker..."},
    {TextId::connectFirstTitle, "Connect to DurazodAzodiza First"},
    {TextId::connectFirstMessage,
     "Please log in to your DurazodAzodiza account before attempting to connect to your broker."},
    {TextId::connectFirstDetail,
     "Access to broker features is only available once you\u2019re logged in to DurazodAzodiza."},
    {TextId::apiKeyLabel, "API Key"},
    {TextId::apiSecretLabel, "API secret"},
    {TextId::apiPassphraseLabel, "API passphrase"},
    {TextId::apiKeyInstructions,
     "Please complete the fields below with the API key information from the Profile or Settings "
     "section of your exchange account."},
    {TextId::apiKeyAccountLine, "If you don\u2019t have an account yet, you can register here:"},
    {TextId::apiKeyWarningLead, "Important: "},
    {TextId::apiKeyWarning, "Generate a new API key and use it exclusively for the Zentrel Trading app."},
    {TextId::apiKeyConnect, "Connect"},
    {TextId::apiKeyRememberMe, "Remember me"},
    {TextId::apiKeyConsent,
     "By clicking 'Connect' I confirm that I've read and accept the terms of use, and I accept all "
     "the risks."},
    {TextId::cancelThisOrder, "Cancel this order?"},
    {TextId::closeThePositionQuestion, "Close the position?"},
    {TextId::closeThePosition, "Close the position"},
    {TextId::positionAsset, "Asset: "},
    {TextId::positionAvgFillPrice, "Avg fill price: "},
    {TextId::positionPnL, "P&L: "},
    {TextId::deleteDrawingQuestion, "Are you sure you wish to delete this drawing?"},
    {TextId::issue, "Issue..."},
    {TextId::enterYourCategories, "Enter your categories..."},
    {TextId::noSuchData, "No such data, are you connected to the broker?"},
    {TextId::pickAPeriod, "Pick a period..."},
    {TextId::resetTheDates, "Reset the dates"},
    {TextId::last3Days, "Last 3 days"},
    {TextId::last7Days, "Last 7 days"},
    {TextId::last30Days, "Last 30 days"},
    {TextId::last90Days, "Last 90 days"},
    {TextId::last180Days, "Last 180 days"},
    {TextId::lastYear, "Last year"},
    {TextId::last2Years, "Last 2 years"},
    {TextId::last3Years, "Last 3 years"},
    {TextId::orderTypeMarket, "Market"},
    {TextId::orderTypeLimit, "Limit"},
    {TextId::orderTypeStop, "Stop"},
    {TextId::orderTypeStopLimit, "Stop-Limit"},
    {TextId::orderTypeOco, "OCO"},
    {TextId::orderTypeTrailing, "Trailing"},
    {TextId::recents, "Recents"},
    {TextId::allIcons, "All Icons"},
    {TextId::feedback, "Feedback"},
    {TextId::featuresTour, "Features tour"},
    {TextId::saveAs, "Save as..."},
    {TextId::reset, "Reset..."},
    {TextId::provideLayoutName, "Please, provide a name for your layout"},
    {TextId::layoutName, "Layout name"},
    {TextId::unableToSave, "Unable to save"},
    {TextId::nameAlreadyUsed, "This name is already used"},
    {TextId::deleteLayoutQuestion, "Are you sure you wish to delete this layout?"},
    {TextId::profile, "Profile"},
    {TextId::disconnectAccount, "Disconnect"},
    {TextId::connectAccount, "Connect..."},
    {TextId::unexpectedError, "Unexpected Error"},
    {TextId::back, "Back"},
    {TextId::signInTitle, "Sign in"},
    {TextId::resetPasswordTitle, "Reset your password"},
    {TextId::updatePasswordTitle, "Choose a new password"},
    {TextId::registerTitle, "Create your account"},
    {TextId::accountSelectionTitle, "How would you like to start?"},
    {TextId::createAccountTitle, "Create your free account"},
};

}  // namespace

// A function-local static, made on the first call and kept until the program ends, so the returned
// reference and its pointer into entries stay valid for the English object.
const TextCatalogue& catalogueEn() {
    // The size comes from std::size of the table, so adding or removing an entry needs no count
    // changed by hand.
    static const TextCatalogue catalogue{"en", entries, static_cast<int>(std::size(entries))};
    return catalogue;
}

}  // namespace zt
