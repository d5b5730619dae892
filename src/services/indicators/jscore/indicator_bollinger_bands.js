// Bollinger bands: a simple average with bands a number of standard deviations above and below.
var length = Property.int("Length", 20, {min: 1, max: 1000, group: "settings", description: "Candles averaged"});
var src = Property.options("Source", "close", {options: ["open", "high", "low", "close", "hl2", "hlc3", "ohlc4"], group: "settings", description: "Price averaged"});
var multiplier = Property.double("StdDev", 2.0, {min: 0, max: 50, group: "settings", description: "Standard deviations from the average to each band"});
var middlePaint = Property.line("Basis", {strokeWidth: 1, color: rgb(255, 109, 0), group: "style", description: "Line of the average"});
var upperPaint = Property.line("Upper", {strokeWidth: 1, color: rgb(41, 98, 255), group: "style", description: "Line of the upper band"});
var lowerPaint = Property.line("Lower", {strokeWidth: 1, color: rgb(41, 98, 255), group: "style", description: "Line of the lower band"});
var background = Property.fill("Background", {color: rgba(33, 150, 243, 24), group: "style", description: "Area between the bands"});

var period = Math.max(1, length);
var values = source(candles, src);
var middle = sma(values, period);
var deviation = stdev(values, period, middle);
var upper = new Float64Array(candles.length), lower = new Float64Array(candles.length);
for (var i = 0; i < candles.length; i++) {
  upper[i] = middle[i] + deviation[i] * multiplier;
  lower[i] = middle[i] - deviation[i] * multiplier;
}

var area = new Path(CoordinatesType.priceAndTime), outline = area.points, count = 0;
for (var j = 0; j < candles.length; j++) {
  if (upper[j] === upper[j]) { outline[count++] = candles[j].time; outline[count++] = upper[j]; }
}
for (var k = candles.length - 1; k >= 0; k--) {
  if (lower[k] === lower[k]) { outline[count++] = candles[k].time; outline[count++] = lower[k]; }
}
if (count >= 6) drawFill(area, background);
plot(candles, middle, middlePaint);
plot(candles, upper, upperPaint);
plot(candles, lower, lowerPaint);
