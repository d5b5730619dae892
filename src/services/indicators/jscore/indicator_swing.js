// Market structure from the relative strength index: each stay of the index above its
// overbought level makes a swing high at the highest high of that stay, each stay below its
// oversold level a swing low at the lowest low. Swings alternate (of two highs in a row the
// higher is kept), are joined by lines and labelled against the previous swing of their kind:
// HH / LH for highs, HL / LL for lows.
var length = Property.int("RSI length", 14, {min: 1, max: 1000, group: "settings", description: "Candles of the index"});
var overbought = Property.double("Overbought", 70, {min: 0, max: 100, group: "settings", description: "Level of the swing highs"});
var oversold = Property.double("Oversold", 30, {min: 0, max: 100, group: "settings", description: "Level of the swing lows"});
var linePaint = Property.line("Structure", {strokeWidth: 1, color: rgb(158, 158, 158), group: "style", description: "Lines between the swings"});
var highPaint = Property.color("Swing high", {color: rgb(239, 83, 80), group: "style", description: "Labels of the swing highs"});
var lowPaint = Property.color("Swing low", {color: rgb(38, 166, 154), group: "style", description: "Labels of the swing lows"});

// The swings, oldest first: {index, price, high (boolean), label}.
function marketStructure(list, period, upper, lower) {
  var index = rsi(source(list, "close"), period);
  var swings = [], zone = 0, best = -1;
  function close(isHigh) {
    var price = isHigh ? list[best].high : list[best].low;
    var last = swings.length ? swings[swings.length - 1] : null;
    if (last && last.high === isHigh) {
      if (isHigh ? price > last.price : price < last.price) { last.index = best; last.price = price; }
      return;
    }
    swings.push({ index: best, price: price, high: isHigh });
  }
  for (var i = 0; i < list.length; i++) {
    var r = index[i];
    var now = r !== r ? 0 : (r > upper ? 1 : (r < lower ? -1 : 0));
    if (zone !== 0 && now !== zone) close(zone === 1);
    if (now === 1 && (zone !== 1 || list[i].high > list[best].high)) best = i;
    if (now === -1 && (zone !== -1 || list[i].low < list[best].low)) best = i;
    zone = now;
  }
  var prevHigh = null, prevLow = null;
  for (var s = 0; s < swings.length; s++) {
    var w = swings[s];
    if (w.high) { w.label = prevHigh === null ? "H" : (w.price > prevHigh ? "HH" : "LH"); prevHigh = w.price; }
    else { w.label = prevLow === null ? "L" : (w.price > prevLow ? "HL" : "LL"); prevLow = w.price; }
  }
  return swings;
}

var swings = marketStructure(candles, Math.max(1, length), overbought, oversold);
for (var s = 0; s < swings.length; s++) {
  var w = swings[s], time = candles[w.index].time;
  if (s > 0) {
    var p = swings[s - 1];
    drawLine(candles[p.index].time, p.price, time, w.price, linePaint);
  }
  if (w.high) drawTextAt(time, w.price, w.label, new TextStyle(highPaint.color, 11, true), new Offset(-8, 4));
  else drawTextAt(time, w.price, w.label, new TextStyle(lowPaint.color, 11, true), new Offset(-8, -18));
}
