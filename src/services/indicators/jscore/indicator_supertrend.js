// Super trend: a band a multiple of the average true range away from the middle of the candle,
// which follows the price and flips side when a close crosses it.
var length = Property.int("ATR length", 10, {min: 1, max: 1000, group: "settings", description: "Candles of the average true range"});
var factor = Property.double("Factor", 3.0, {min: 0, max: 100, group: "settings", description: "Average true ranges from the middle of the candle"});
var upPaint = Property.line("Up trend", {strokeWidth: 2, color: rgb(38, 166, 154), group: "style", description: "Line under a rising market"});
var downPaint = Property.line("Down trend", {strokeWidth: 2, color: rgb(239, 83, 80), group: "style", description: "Line over a falling market"});

// trend[i]: 1 up, -1 down; line[i]: the band followed.
function superTrend(list, period, mult) {
  var range = atr(list, period);
  var n = list.length, line = new Float64Array(n), trend = new Float64Array(n);
  line.fill(NaN);
  var upper = NaN, lower = NaN;
  for (var i = 0; i < n; i++) {
    if (range[i] !== range[i]) continue;
    var c = list[i], middle = (c.high + c.low) / 2;
    var basicUpper = middle + mult * range[i], basicLower = middle - mult * range[i];
    var prevClose = i > 0 ? list[i - 1].close : NaN;
    var first = upper !== upper;
    var prevUpper = upper, prevLower = lower;
    lower = first || basicLower > prevLower || prevClose < prevLower ? basicLower : prevLower;
    upper = first || basicUpper < prevUpper || prevClose > prevUpper ? basicUpper : prevUpper;
    var t;
    if (first) t = -1;
    else if (trend[i - 1] === -1) t = c.close > upper ? 1 : -1;
    else t = c.close < lower ? -1 : 1;
    trend[i] = t;
    line[i] = t === 1 ? lower : upper;
  }
  return { line: line, trend: trend };
}

var st = superTrend(candles, Math.max(1, length), factor);
// One line per run of candles in the same trend.
var path = null, pathTrend = 0;
for (var i = 0; i < candles.length; i++) {
  var t = st.trend[i];
  if (t === 0) continue;
  if (t !== pathTrend) {
    if (path && path.points.length >= 4) drawPath(path, pathTrend === 1 ? upPaint : downPaint);
    path = new Path(CoordinatesType.priceAndTime);
    pathTrend = t;
  }
  path.points.push(candles[i].time, st.line[i]);
}
if (path && path.points.length >= 4) drawPath(path, pathTrend === 1 ? upPaint : downPaint);
