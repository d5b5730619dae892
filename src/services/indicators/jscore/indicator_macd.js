// Moving average convergence / divergence: the difference of a fast and a slow exponential
// average, its signal average, and their difference as a histogram.
var fastLength = Property.int("Fast length", 12, {min: 1, max: 1000, group: "settings", description: "Candles of the fast average"});
var slowLength = Property.int("Slow length", 26, {min: 1, max: 1000, group: "settings", description: "Candles of the slow average"});
var signalLength = Property.int("Signal length", 9, {min: 1, max: 1000, group: "settings", description: "Candles of the signal average"});
var src = Property.options("Source", "close", {options: ["open", "high", "low", "close", "hl2", "hlc3", "ohlc4"], group: "settings", description: "Price averaged"});
var macdPaint = Property.line("MACD", {strokeWidth: 2, color: rgb(41, 98, 255), group: "style", description: "Line of the difference"});
var signalPaint = Property.line("Signal", {strokeWidth: 2, color: rgb(255, 109, 0), group: "style", description: "Line of the signal"});
var risingPaint = Property.color("Histogram above zero", {color: rgb(38, 166, 154), group: "style", description: "Bars above zero"});
var fallingPaint = Property.color("Histogram below zero", {color: rgb(239, 83, 80), group: "style", description: "Bars below zero"});
var zeroPaint = Property.line("Zero line", {strokeWidth: 1, color: rgba(120, 123, 134, 160), group: "style", description: "Line at zero"});

var values = source(candles, src);
var fast = ema(values, Math.max(1, fastLength));
var slow = ema(values, Math.max(1, slowLength));
var macd = new Float64Array(candles.length);
for (var i = 0; i < candles.length; i++) macd[i] = fast[i] - slow[i];
var signal = ema(macd, Math.max(1, signalLength));

var bars = new Histogram(CoordinatesType.priceAndTime), count = 0;
var rising = risingPaint.color, falling = fallingPaint.color;
for (var j = 0; j < candles.length; j++) {
  var h = macd[j] - signal[j];
  if (h === h) {
    bars.points[count] = candles[j].time;
    bars.highs[count] = h;
    bars.colors[count++] = h >= 0 ? rising : falling;
  }
}
drawHistogram(bars, zeroPaint);
drawHLine(0, zeroPaint);
plot(candles, macd, macdPaint);
plot(candles, signal, signalPaint);
