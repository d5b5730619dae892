// Choppiness index: 100 × log10(sum of the true ranges / (highest high − lowest low)) / log10(length)
// over the last candles; high in sideways markets, low in trends.
var length = Property.int("Length", 14, {min: 2, max: 1000, group: "settings", description: "Candles measured"});
var upperLevel = Property.double("Upper level", 61.8, {min: 0, max: 100, group: "settings", description: "Choppy above"});
var lowerLevel = Property.double("Lower level", 38.2, {min: 0, max: 100, group: "settings", description: "Trending below"});
var line = Property.line("Line", {strokeWidth: 2, color: rgb(38, 166, 154), group: "style", description: "Line of the index"});
var bands = Property.line("Bands", {strokeWidth: 1, color: rgba(120, 123, 134, 200), group: "style", description: "Lines of the levels"});
var background = Property.fill("Background", {color: rgba(38, 166, 154, 24), group: "style", description: "Area between the levels"});

var period = Math.max(2, length);
var ranges = sum(trueRange(candles), period);
var highs = highest(source(candles, "high"), period);
var lows = lowest(source(candles, "low"), period);
var chop = new Float64Array(candles.length);
for (var i = 0; i < candles.length; i++) {
  var span = highs[i] - lows[i];
  chop[i] = span > 0 ? 100 * Math.log10(ranges[i] / span) / Math.log10(period) : NaN;
}
if (candles.length > 0) {
  var first = candles[0].time, last = candles[candles.length - 1].time;
  drawFill(new Path().add(first, lowerLevel).add(last, lowerLevel).add(last, upperLevel).add(first, upperLevel), background);
  drawHLine(upperLevel, bands);
  drawHLine(lowerLevel, bands);
  plot(candles, chop, line);
}
