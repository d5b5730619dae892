/*
 * Holds the Spanish forms of the interface texts as a static table of identifier and UTF-8 text
 * pairs, exposed as a TextCatalogue under the code "es". AppLocalizations builds the Spanish
 * object from it with English as the fallback. An identifier missing here therefore shows its
 * English form, while defines() reports false for it. The same code "es" is what ThreeLanguageText
 * and lookupAppLocalizations match to pick Spanish.
 */
#include "l10n/AppLocalizations.h"

#include <iterator>

namespace zt {
namespace {

// Accented letters and the inverted marks are written as literal characters, and the constructor
// decodes them with fromUtf8. They come out right only when this file is saved and compiled as
// UTF-8. Entries whose text matches English, such as "No", "Stop" or "OCO", still count as
// Spanish's own, so defines() is true for them. Order is free, and a repeated identifier keeps its
// last text.
const CatalogueEntry entries[] = {
    {TextId::warning, "Advertencia"},
    {TextId::cancel, "Cancelar"},
    {TextId::yes, "Sí"},
    {TextId::no, "No"},
    {TextId::ok, "Aceptar"},
    {TextId::save, "Guardar"},
    {TextId::next, "Siguiente"},
    {TextId::done, "Hecho"},
    {TextId::confirmation, "Confirmación"},
    {TextId::reconnectQuestion, "¿Reconectar?"},
    {TextId::reconnectMessage, "¿Te gustaría reconectar con tu corredor previamente conectado?"},
    {TextId::reconnect, "Reconectar"},
    {TextId::disconnect, "Desconectar"},
    {TextId::connectingToTheBroker, "Conectando al Broker..."},
    {TextId::connectFirstTitle, "Conéctate primero a DurazodAzodiza"},
    {TextId::connectFirstMessage,
     "Inicia sesión en tu cuenta de DurazodAzodiza antes de intentar conectar tu corredor."},
    {TextId::connectFirstDetail,
     "El acceso a las funciones del corredor solo está disponible una vez que hayas iniciado "
     "sesión en DurazodAzodiza."},
    {TextId::apiKeyLabel, "Clave API"},
    {TextId::apiSecretLabel, "Secreto API"},
    {TextId::apiPassphraseLabel, "Frase de contraseña API"},
    {TextId::apiKeyInstructions,
     "Por favor, complete los campos a continuación con la información de la clave API desde la "
     "sección Perfil o Configuración de su cuenta de intercambio."},
    {TextId::apiKeyAccountLine, "Si aún no tiene una cuenta, puede registrarse aquí:"},
    {TextId::apiKeyWarningLead, "Importante:"},
    {TextId::apiKeyWarning, "Genere una nueva clave API y úsela exclusivamente para la aplicación Zentrel Trading."},
    {TextId::apiKeyConnect, "Conectar"},
    {TextId::apiKeyRememberMe, "Recuérdame"},
    {TextId::apiKeyConsent,
     "Al hacer clic en 'Conectar', confirmo que he leído y acepto los términos de uso, y acepto "
     "todos los riesgos."},
    {TextId::cancelThisOrder, "¿Cancelar esta orden?"},
    {TextId::closeThePositionQuestion, "¿Cerrar la posición?"},
    {TextId::closeThePosition, "Cerrar la posición"},
    {TextId::positionAsset, "Activo: "},
    {TextId::positionAvgFillPrice, "Precio medio de ejecución: "},
    {TextId::positionPnL, "Ganancia/pérdida: "},
    {TextId::deleteDrawingQuestion, "¿Está seguro de que desea eliminar este dibujo?"},
    {TextId::issue, "Problema..."},
    {TextId::enterYourCategories, "Introduce tus categorías..."},
    {TextId::noSuchData, "No hay datos, ¿estás conectado al corredor?"},
    {TextId::pickAPeriod, "Elige un periodo..."},
    {TextId::resetTheDates, "Restablecer las fechas"},
    {TextId::last3Days, "Últimos 3 días"},
    {TextId::last7Days, "Últimos 7 días"},
    {TextId::last30Days, "Últimos 30 días"},
    {TextId::last90Days, "Últimos 90 días"},
    {TextId::last180Days, "Últimos 180 días"},
    {TextId::lastYear, "Último año"},
    {TextId::last2Years, "Últimos 2 años"},
    {TextId::last3Years, "Últimos 3 años"},
    {TextId::orderTypeMarket, "Mercado"},
    {TextId::orderTypeLimit, "Límite"},
    {TextId::orderTypeStop, "Stop"},
    {TextId::orderTypeStopLimit, "Stop-Límite"},
    {TextId::orderTypeOco, "OCO"},
    {TextId::orderTypeTrailing, "Dinámica"},
    {TextId::recents, "Recientes"},
    {TextId::allIcons, "Todos los iconos"},
    {TextId::feedback, "Opinión del usuario"},
    {TextId::featuresTour, "Tour de funciones"},
    {TextId::saveAs, "Guardar como..."},
    {TextId::reset, "Restablecer..."},
    {TextId::provideLayoutName, "Por favor, proporciona un nombre para tu disposición"},
    {TextId::layoutName, "Nombre de la disposición"},
    {TextId::unableToSave, "No se puede guardar"},
    {TextId::nameAlreadyUsed, "Este nombre ya está en uso"},
    {TextId::deleteLayoutQuestion, "¿Estás seguro de que deseas eliminar esta disposición?"},
    {TextId::profile, "Perfil"},
    {TextId::disconnectAccount, "Desconectar"},
    {TextId::connectAccount, "Conectar..."},
    {TextId::unexpectedError, "Error inesperado"},
    {TextId::back, "Volver"},
    {TextId::signInTitle, "Iniciar sesión"},
    {TextId::resetPasswordTitle, "Restablecer tu contraseña"},
    {TextId::updatePasswordTitle, "Elige una nueva contraseña"},
    {TextId::registerTitle, "Crea tu cuenta"},
    {TextId::accountSelectionTitle, "¿Cómo te gustaría empezar?"},
    {TextId::createAccountTitle, "Crea tu cuenta gratuita"},
};

}  // namespace

// A function-local static, made on the first call and kept until the program ends. Its pointer
// into entries therefore stays valid for the Spanish object that keeps reading through it.
const TextCatalogue& catalogueEs() {
    // The size is std::size of the table, so the count follows any added or removed entry without
    // an edit here.
    static const TextCatalogue catalogue{"es", entries, static_cast<int>(std::size(entries))};
    return catalogue;
}

}  // namespace zt
