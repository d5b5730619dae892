/*
 * Keeps a fixed table of explanations for technical metric ids, each written in English, French
 * and Spanish, and looks one up by id in a chosen language. technicalDescription scans the table
 * for an exact, case-sensitive id match. It then passes the caller's AppLocalizations to that
 * entry's ThreeLanguageText::in and returns the result, or std::nullopt when no entry matches.
 * technicalMetricIds gives a separate fixed list of 39 id strings, built once and shared by
 * reference. The list and the table are tied only by the strings themselves, so an id added to the
 * list without a table entry would get no description.
 */
#include "services/metrics/TechnicalDescriptions.h"

#include <algorithm>
#include <iterator>

#include "l10n/ThreeLanguageText.h"

namespace zt {

namespace {

// One row of the description table: the id a caller looks up, and that id's text in three
// languages. The struct sits in an unnamed namespace, so only this file can name it. It must stay
// a literal type because the table below is constexpr, so any member added here needs an
// initializer that can run at compile time.
struct TechnicalDescriptionEntry {
    // Points at a string literal inside the table, so the pointer stays valid for the whole run
    // and needs no freeing. technicalDescription reads it as Latin-1 when comparing it with the
    // caller's QString. Every id in the table is plain ASCII, so that reading keeps the characters
    // as written. The match is exact and case-sensitive: "rsi", "RSI " or "Rsi" find nothing, and
    // only "RSI" matches the first entry.
    const char* id;
    // Every initializer below gives the English, French and Spanish descriptions in that order,
    // and a new entry must keep that order. This file never chooses among the three. The choice is
    // made by ThreeLanguageText::in when technicalDescription calls it with the caller's language.
    ThreeLanguageText text;
};

// In catalogue order.
constexpr TechnicalDescriptionEntry kTechnicalDescriptions[] = {
    {"RSI",
     {"Relative Strength Index (RSI) measures momentum by comparing the magnitude of recent gains to recent losses. "
      "Values above 70 suggest overbought conditions, while values below 30 suggest oversold conditions.",
      "L'indice de force relative (RSI) mesure le momentum en comparant l'ampleur des hausses récentes à celle des "
      "baisses récentes. Des valeurs supérieures à 70 suggèrent un marché suracheté, des valeurs inférieures à 30 un "
      "marché survendu.",
      "El Índice de Fuerza Relativa (RSI) mide el momentum comparando la magnitud de las subidas recientes con la de "
      "las caídas recientes. Valores por encima de 70 sugieren sobrecompra, mientras que valores por debajo de 30 "
      "sugieren sobreventa."}},
    {"MACD Line",
     {"Moving Average Convergence Divergence (MACD) Line shows the relationship between two moving averages of an "
      "asset's price. A positive value indicates upward momentum, while a negative value suggests downward momentum.",
      "La ligne MACD (convergence-divergence des moyennes mobiles) montre la relation entre deux moyennes mobiles du "
      "prix d'un actif. Une valeur positive indique un momentum haussier, une valeur négative un momentum baissier.",
      "La línea MACD (convergencia/divergencia de medias móviles) muestra la relación entre dos medias móviles del "
      "precio de un activo. Un valor positivo indica un momentum alcista, mientras que un valor negativo sugiere un "
      "momentum bajista."}},
    {"MACD Signal",
     {"The MACD Signal line is a 9-period moving average of the MACD Line. When the MACD Line crosses above the "
      "Signal line, it's a potential buy signal. When it crosses below, it's a potential sell signal.",
      "La ligne de signal MACD est une moyenne mobile sur 9 périodes de la ligne MACD. Quand la ligne MACD passe "
      "au-dessus de la ligne de signal, c'est un signal d'achat potentiel ; quand elle passe en dessous, un signal "
      "de vente potentiel.",
      "La línea de señal MACD es una media móvil de 9 periodos de la línea MACD. Cuando la línea MACD cruza por "
      "encima de la línea de señal, es una posible señal de compra; cuando la cruza por debajo, una posible señal "
      "de venta."}},
    {"MACD Histogram",
     {"The MACD Histogram shows the difference between the MACD Line and Signal line. The size of the histogram bars "
      "indicates the strength of the price movement.",
      "L'histogramme MACD montre l'écart entre la ligne MACD et la ligne de signal. La taille des barres indique la "
      "force du mouvement de prix.",
      "El histograma MACD muestra la diferencia entre la línea MACD y la línea de señal. El tamaño de las barras "
      "indica la fuerza del movimiento del precio."}},
    {"SMA10",
     {"Simple Moving Average over 10 periods. Shows the average price trend over the short term.",
      "Moyenne mobile simple sur 10 périodes. Montre la tendance moyenne du prix à court terme.",
      "Media móvil simple de 10 periodos. Muestra la tendencia media del precio a corto plazo."}},
    {"SMA20",
     {"Simple Moving Average over 20 periods. Shows the average price trend over the medium term.",
      "Moyenne mobile simple sur 20 périodes. Montre la tendance moyenne du prix à moyen terme.",
      "Media móvil simple de 20 periodos. Muestra la tendencia media del precio a medio plazo."}},
    {"SMA50",
     {"Simple Moving Average over 50 periods. Shows the average price trend over the long term.",
      "Moyenne mobile simple sur 50 périodes. Montre la tendance moyenne du prix à long terme.",
      "Media móvil simple de 50 periodos. Muestra la tendencia media del precio a largo plazo."}},
    {"SMA100",
     {"Simple Moving Average over 100 periods. Shows the average price trend over the very long term.",
      "Moyenne mobile simple sur 100 périodes. Montre la tendance moyenne du prix à très long terme.",
      "Media móvil simple de 100 periodos. Muestra la tendencia media del precio a muy largo plazo."}},
    {"SMA200",
     {"Simple Moving Average over 200 periods. Shows the average price trend over the extremely long term.",
      "Moyenne mobile simple sur 200 périodes. Montre la tendance moyenne du prix à extrêmement long terme.",
      "Media móvil simple de 200 periodos. Muestra la tendencia media del precio a larguísimo plazo."}},
    {"BB Middle",
     {"Middle Bollinger Band. The 20-period simple moving average. Represents the average price trend.",
      "Bande de Bollinger médiane. La moyenne mobile simple sur 20 périodes. Représente la tendance moyenne du prix.",
      "Banda de Bollinger media. La media móvil simple de 20 periodos. Representa la tendencia media del precio."}},
    {"BB Upper",
     {"Upper Bollinger Band. Represents 2 standard deviations above the 20-period moving average. Often used as a "
      "resistance level.",
      "Bande de Bollinger supérieure. Se situe 2 écarts-types au-dessus de la moyenne mobile sur 20 périodes. Souvent "
      "utilisée comme niveau de résistance.",
      "Banda de Bollinger superior. Se sitúa 2 desviaciones típicas por encima de la media móvil de 20 periodos. "
      "Suele usarse como nivel de resistencia."}},
    {"BB Lower",
     {"Lower Bollinger Band. Represents 2 standard deviations below the 20-period moving average. Often used as a "
      "support level.",
      "Bande de Bollinger inférieure. Se situe 2 écarts-types en dessous de la moyenne mobile sur 20 périodes. "
      "Souvent utilisée comme niveau de support.",
      "Banda de Bollinger inferior. Se sitúa 2 desviaciones típicas por debajo de la media móvil de 20 periodos. "
      "Suele usarse como nivel de soporte."}},
    {"BB Width",
     {"Bollinger Band Width. Measures the volatility of the price. A wider band indicates higher volatility.",
      "Largeur des bandes de Bollinger. Mesure la volatilité du prix. Des bandes plus larges indiquent une volatilité "
      "plus forte.",
      "Anchura de las bandas de Bollinger. Mide la volatilidad del precio. Unas bandas más anchas indican una mayor "
      "volatilidad."}},
    {"BB %B",
     {"Bollinger Band %B. Shows where the current price is relative to the bands. Values above 1 indicate price "
      "above the upper band, below 0 indicate price below the lower band.",
      "%B de Bollinger. Montre la position du prix actuel par rapport aux bandes. Des valeurs supérieures à 1 "
      "indiquent un prix au-dessus de la bande supérieure, inférieures à 0 un prix sous la bande inférieure.",
      "%B de Bollinger. Muestra dónde está el precio actual respecto a las bandas. Valores por encima de 1 indican un "
      "precio por encima de la banda superior; por debajo de 0, un precio por debajo de la banda inferior."}},
    {"Stochastic %K",
     {"Stochastic Oscillator %K. Measures the momentum of price movements. Values above 80 suggest overbought "
      "conditions, while values below 20 suggest oversold conditions.",
      "%K de l'oscillateur stochastique. Mesure le momentum des mouvements de prix. Des valeurs supérieures à 80 "
      "suggèrent un marché suracheté, des valeurs inférieures à 20 un marché survendu.",
      "%K del oscilador estocástico. Mide el momentum de los movimientos del precio. Valores por encima de 80 "
      "sugieren sobrecompra, mientras que valores por debajo de 20 sugieren sobreventa."}},
    {"Momentum",
     {"Price Momentum. Measures the rate of change in price movement. Positive values indicate upward momentum, "
      "negative values indicate downward momentum.",
      "Momentum du prix. Mesure le taux de variation du prix. Des valeurs positives indiquent un momentum haussier, "
      "des valeurs négatives un momentum baissier.",
      "Momentum del precio. Mide la tasa de variación del precio. Los valores positivos indican un momentum alcista; "
      "los negativos, un momentum bajista."}},
    {"Volatility",
     {"Price Volatility. Measures the degree of variation in price movements. Higher values indicate more volatile "
      "price movements.",
      "Volatilité du prix. Mesure l'ampleur des variations du prix. Des valeurs plus élevées indiquent des mouvements "
      "de prix plus volatils.",
      "Volatilidad del precio. Mide el grado de variación de los movimientos del precio. Valores más altos indican "
      "movimientos más volátiles."}},
    {"Ichimoku Tenkan-sen",
     {"Ichimoku Tenkan-sen (Conversion Line) is a component of the Ichimoku Cloud indicator. It represents the "
      "average of the highest high and the lowest low over the last 9 periods.",
      "Le Tenkan-sen (ligne de conversion) est un élément du nuage d'Ichimoku. Il représente la moyenne du plus haut "
      "et du plus bas des 9 dernières périodes.",
      "El Tenkan-sen (línea de conversión) es un componente de la nube de Ichimoku. Representa la media del máximo "
      "más alto y el mínimo más bajo de los últimos 9 periodos."}},
    {"Ichimoku Kijun-sen",
     {"Ichimoku Kijun-sen (Base Line) is a component of the Ichimoku Cloud indicator. It represents the average of "
      "the highest high and the lowest low over the last 26 periods.",
      "Le Kijun-sen (ligne de base) est un élément du nuage d'Ichimoku. Il représente la moyenne du plus haut et du "
      "plus bas des 26 dernières périodes.",
      "El Kijun-sen (línea base) es un componente de la nube de Ichimoku. Representa la media del máximo más alto y "
      "el mínimo más bajo de los últimos 26 periodos."}},
    {"Ichimoku Senkou Span A",
     {"Ichimoku Senkou Span A (Leading Span A) is the average of the Tenkan-sen and Kijun-sen, plotted 26 periods "
      "ahead.",
      "Le Senkou Span A (lead A) est la moyenne du Tenkan-sen et du Kijun-sen, tracée 26 périodes en avance.",
      "El Senkou Span A (tramo adelantado A) es la media del Tenkan-sen y el Kijun-sen, trazada 26 periodos por "
      "delante."}},
    {"Ichimoku Senkou Span B",
     {"Ichimoku Senkou Span B (Leading Span B) is the average of the highest high and the lowest low over the last "
      "52 periods, plotted 26 periods ahead.",
      "Le Senkou Span B (lead B) est la moyenne du plus haut et du plus bas des 52 dernières périodes, tracée 26 "
      "périodes en avance.",
      "El Senkou Span B (tramo adelantado B) es la media del máximo más alto y el mínimo más bajo de los últimos 52 "
      "periodos, trazada 26 periodos por delante."}},
    {"Parabolic SAR",
     {"Parabolic Stop and Reverse (SAR) is a trend-following indicator that provides potential reversal points in "
      "the price.",
      "Le SAR parabolique (Stop and Reverse) est un indicateur de suivi de tendance qui donne des points de "
      "retournement potentiels du prix.",
      "El SAR parabólico (Stop and Reverse) es un indicador de seguimiento de tendencia que ofrece posibles puntos de "
      "giro del precio."}},
    {"ATR",
     {"Average True Range (ATR) measures market volatility by calculating the average range between high and low "
      "prices over a specified period.",
      "L'Average True Range (ATR) mesure la volatilité du marché en calculant l'écart moyen entre les prix hauts et "
      "bas sur une période donnée.",
      "El rango verdadero medio (ATR) mide la volatilidad del mercado calculando el rango medio entre los precios "
      "máximos y mínimos durante un periodo determinado."}},
    {"ADX",
     {"Average Directional Index (ADX) measures the strength of a trend. Values above 25 indicate a strong trend, "
      "while values below 20 suggest a weak trend.",
      "L'indice directionnel moyen (ADX) mesure la force d'une tendance. Des valeurs supérieures à 25 indiquent une "
      "tendance forte, des valeurs inférieures à 20 une tendance faible.",
      "El índice direccional medio (ADX) mide la fuerza de una tendencia. Valores por encima de 25 indican una "
      "tendencia fuerte, mientras que valores por debajo de 20 sugieren una tendencia débil."}},
    {"CCI",
     {"Commodity Channel Index (CCI) measures the deviation of the price from its average price. High positive "
      "values indicate overbought conditions, while low negative values indicate oversold conditions.",
      "Le Commodity Channel Index (CCI) mesure l'écart du prix par rapport à son prix moyen. Des valeurs positives "
      "élevées indiquent un marché suracheté, des valeurs négatives basses un marché survendu.",
      "El índice de canal de materias primas (CCI) mide la desviación del precio respecto a su precio medio. Valores "
      "positivos altos indican sobrecompra, mientras que valores negativos bajos indican sobreventa."}},
    {"Williams %R",
     {"Williams %R is a momentum indicator that measures overbought and oversold levels. Values above -20 indicate "
      "overbought conditions, while values below -80 indicate oversold conditions.",
      "Le Williams %R est un indicateur de momentum qui mesure les niveaux de surachat et de survente. Des valeurs "
      "supérieures à -20 indiquent un marché suracheté, des valeurs inférieures à -80 un marché survendu.",
      "El Williams %R es un indicador de momentum que mide los niveles de sobrecompra y sobreventa. Valores por "
      "encima de -20 indican sobrecompra, mientras que valores por debajo de -80 indican sobreventa."}},
    {"CMF",
     {"Chaikin Money Flow (CMF) measures the amount of money flow volume over a specified period. Positive values "
      "indicate buying pressure, while negative values indicate selling pressure.",
      "Le Chaikin Money Flow (CMF) mesure le volume des flux monétaires sur une période donnée. Des valeurs positives "
      "indiquent une pression acheteuse, des valeurs négatives une pression vendeuse.",
      "El flujo de dinero de Chaikin (CMF) mide el volumen del flujo de dinero durante un periodo determinado. Los "
      "valores positivos indican presión compradora; los negativos, presión vendedora."}},
    {"VWAP",
     {"Volume Weighted Average Price (VWAP) is the average price of an asset weighted by volume. It is often used as "
      "a benchmark for trading.",
      "Le prix moyen pondéré par le volume (VWAP) est le prix moyen d'un actif pondéré par les volumes échangés. Il "
      "sert souvent de référence pour le trading.",
      "El precio medio ponderado por volumen (VWAP) es el precio medio de un activo ponderado por el volumen. Suele "
      "usarse como referencia para operar."}},
    {"Pivot Point",
     {"Pivot Point is a technical analysis indicator used to determine overall market trends over different "
      "timeframes. It is calculated as the average of the high, low, and closing prices.",
      "Le point pivot est un indicateur d'analyse technique qui sert à déterminer la tendance générale du marché sur "
      "différentes unités de temps. Il se calcule comme la moyenne des prix haut, bas et de clôture.",
      "El punto pivote es un indicador de análisis técnico que sirve para determinar la tendencia general del mercado "
      "en distintos marcos temporales. Se calcula como la media de los precios máximo, mínimo y de cierre."}},
    {"Resistance 1",
     {"Resistance 1 is the first resistance level calculated based on the Pivot Point. It indicates a potential "
      "price ceiling.",
      "La résistance 1 est le premier niveau de résistance calculé à partir du point pivot. Elle indique un plafond "
      "de prix potentiel.",
      "La resistencia 1 es el primer nivel de resistencia calculado a partir del punto pivote. Indica un posible "
      "techo del precio."}},
    {"Support 1",
     {"Support 1 is the first support level calculated based on the Pivot Point. It indicates a potential price "
      "floor.",
      "Le support 1 est le premier niveau de support calculé à partir du point pivot. Il indique un plancher de prix "
      "potentiel.",
      "El soporte 1 es el primer nivel de soporte calculado a partir del punto pivote. Indica un posible suelo del "
      "precio."}},
    {"DMI",
     {"Directional Movement Index (DMI) is a trend indicator that shows the direction and strength of a trend. It "
      "consists of the +DI and -DI lines.",
      "L'indice de mouvement directionnel (DMI) est un indicateur de tendance qui montre la direction et la force "
      "d'une tendance. Il se compose des lignes +DI et -DI.",
      "El índice de movimiento direccional (DMI) es un indicador de tendencia que muestra la dirección y la fuerza de "
      "una tendencia. Se compone de las líneas +DI y -DI."}},
    {"Awesome Oscillator",
     {"The Awesome Oscillator (AO) measures market momentum by comparing the 5-period and 34-period simple moving "
      "averages of the median price. Positive values indicate bullish momentum, while negative values indicate "
      "bearish momentum.",
      "L'Awesome Oscillator (AO) mesure le momentum du marché en comparant les moyennes mobiles simples sur 5 et 34 "
      "périodes du prix médian. Des valeurs positives indiquent un momentum haussier, des valeurs négatives un "
      "momentum baissier.",
      "El Awesome Oscillator (AO) mide el momentum del mercado comparando las medias móviles simples de 5 y 34 "
      "periodos del precio medio. Los valores positivos indican un momentum alcista; los negativos, un momentum "
      "bajista."}},
    {"Bull Bear Power",
     {"Bull Bear Power measures the difference between the high price and a 13-period exponential moving average "
      "(EMA). Positive values indicate buying pressure, while negative values indicate selling pressure.",
      "Le Bull Bear Power mesure l'écart entre le prix haut et une moyenne mobile exponentielle (EMA) sur 13 "
      "périodes. Des valeurs positives indiquent une pression acheteuse, des valeurs négatives une pression vendeuse.",
      "El Bull Bear Power mide la diferencia entre el precio máximo y una media móvil exponencial (EMA) de 13 "
      "periodos. Los valores positivos indican presión compradora; los negativos, presión vendedora."}},
    {"Ultimate Oscillator",
     {"The Ultimate Oscillator combines three different timeframes to measure momentum. Values above 70 indicate "
      "overbought conditions, while values below 30 indicate oversold conditions.",
      "L'oscillateur ultime combine trois unités de temps différentes pour mesurer le momentum. Des valeurs "
      "supérieures à 70 indiquent un marché suracheté, des valeurs inférieures à 30 un marché survendu.",
      "El oscilador último combina tres marcos temporales distintos para medir el momentum. Valores por encima de 70 "
      "indican sobrecompra, mientras que valores por debajo de 30 indican sobreventa."}},
    {"Ichimoku Base Line",
     {"The Ichimoku Base Line (Kijun-sen) is part of the Ichimoku Cloud indicator. It represents the average of the "
      "highest high and the lowest low over the last 26 periods and is used to identify trends and reversals.",
      "La ligne de base d'Ichimoku (Kijun-sen) fait partie du nuage d'Ichimoku. Elle représente la moyenne du plus "
      "haut et du plus bas des 26 dernières périodes et sert à repérer les tendances et les retournements.",
      "La línea base de Ichimoku (Kijun-sen) forma parte de la nube de Ichimoku. Representa la media del máximo más "
      "alto y el mínimo más bajo de los últimos 26 periodos y sirve para identificar tendencias y giros."}},
    {"Hull Moving Average",
     {"The Hull Moving Average (HMA) is a fast and smooth moving average designed to minimize lag. It is used to "
      "identify trend direction and potential reversals.",
      "La moyenne mobile de Hull (HMA) est une moyenne mobile rapide et lissée, conçue pour réduire le retard. Elle "
      "sert à repérer la direction de la tendance et les retournements potentiels.",
      "La media móvil de Hull (HMA) es una media móvil rápida y suave diseñada para reducir el retraso. Sirve para "
      "identificar la dirección de la tendencia y posibles giros."}},
    {"Ichimoku Tenkan-Kijun Signal",
     {"This signal is generated when the Tenkan-sen (Conversion Line) crosses the Kijun-sen (Base Line). A bullish "
      "signal occurs when the Tenkan-sen crosses above the Kijun-sen, and a bearish signal occurs when it crosses "
      "below.",
      "Ce signal apparaît quand le Tenkan-sen (ligne de conversion) croise le Kijun-sen (ligne de base). Le signal est "
      "haussier quand le Tenkan-sen passe au-dessus du Kijun-sen, baissier quand il passe en dessous.",
      "Esta señal se produce cuando el Tenkan-sen (línea de conversión) cruza el Kijun-sen (línea base). La señal es "
      "alcista cuando el Tenkan-sen cruza por encima del Kijun-sen, y bajista cuando lo cruza por debajo."}},
    {"Ichimoku Price-Cloud Signal",
     {"This signal is based on the price position relative to the Ichimoku Cloud. A bullish signal occurs when the "
      "price is above the cloud, and a bearish signal occurs when it is below the cloud.",
      "Ce signal repose sur la position du prix par rapport au nuage d'Ichimoku. Le signal est haussier quand le prix "
      "est au-dessus du nuage, baissier quand il est en dessous.",
      "Esta señal se basa en la posición del precio respecto a la nube de Ichimoku. La señal es alcista cuando el "
      "precio está por encima de la nube, y bajista cuando está por debajo."}},
};

}  // namespace

// Returns the description whose id equals the given one, in the requested language. For "ATR" the
// scan passes the 22 entries from RSI through Parabolic SAR, stops at the 23rd, and returns that
// entry's text in the chosen language. An id that no entry carries, such as "SMA30", gives
// std::nullopt rather than a blank text, so callers can tell a missing description from a real
// one. The work is linear in the table size: at most 39 comparisons, with no state kept between
// calls.
std::optional<QString> technicalDescription(const QString& id, const AppLocalizations& language) {
    // std::find_if walks the array in order and returns a pointer to the first entry whose id
    // matches, or the end pointer if none does. No two entries share an id, so the first match is
    // the only one. Wrapping e.id in QLatin1String lets the QString compare against the raw
    // characters directly, without building a temporary QString for each entry. The lambda
    // captures id by reference, which holds because the scan finishes before this function
    // returns.
    const auto* entry = std::find_if(std::begin(kTechnicalDescriptions), std::end(kTechnicalDescriptions),
                                     [&id](const TechnicalDescriptionEntry& e) { return id == QLatin1String(e.id); });
    // The end pointer is one past the last entry and must not be dereferenced, so the not-found
    // case is settled here before entry->text is read.
    if (entry == std::end(kTechnicalDescriptions)) return std::nullopt;
    // Reaching this line means the id was found. The language choice is left entirely to
    // ThreeLanguageText::in, and its result becomes the returned optional.
    return entry->text.in(language);
}

}  // namespace zt

namespace zt {

// Gives the full list of 39 metric ids as one shared, read-only QStringList. Each string in it is
// also an id in kTechnicalDescriptions, so technicalDescription finds a text for every entry of
// this list. The orders differ: this list puts the two Ichimoku signal ids right after Senkou Span
// B, while the table lists them last. Code that pairs this list with the table should therefore
// pair by id, as technicalDescription does, and not by position.
const QStringList& technicalMetricIds() {
    // A function-local static is built on the first call only, and C++11 and later make that first
    // build safe when several threads call at once. It lives until the program ends, so the
    // returned reference never dangles, and later calls do no work beyond returning it. Each
    // literal is turned into a QString once, during that first build.
    static const QStringList ids = {
        "RSI", "MACD Line", "MACD Signal", "MACD Histogram", "SMA10", "SMA20", "SMA50", "SMA100", "SMA200",
        "BB Middle", "BB Upper", "BB Lower", "BB Width", "BB %B", "Stochastic %K", "Momentum", "Volatility",
        "Ichimoku Tenkan-sen", "Ichimoku Kijun-sen", "Ichimoku Senkou Span A", "Ichimoku Senkou Span B",
        "Ichimoku Tenkan-Kijun Signal", "Ichimoku Price-Cloud Signal", "Parabolic SAR", "ATR", "ADX", "CCI",
        "Williams %R", "CMF", "VWAP", "Pivot Point", "Resistance 1", "Support 1", "DMI", "Awesome Oscillator",
        "Bull Bear Power", "Ultimate Oscillator", "Ichimoku Base Line", "Hull Moving Average"};
    // Returns a const reference to the shared list. Callers read the same object each time and
    // must copy it if they want a list they can change.
    return ids;
}

}  // namespace zt
