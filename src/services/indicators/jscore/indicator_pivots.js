// Pivot highs and lows: a candle whose high (low) is above (below) that of every candle within
// the given number of candles on each side, marked with an arrow and its price.
var leftBars = Property.int("Left bars", 5, {min: 1, max: 100, group: "settings", description: "Candles before a pivot"});
var rightBars = Property.int("Right bars", 5, {min: 1, max: 100, group: "settings", description: "Candles after a pivot"});
var showPrices = Property.bool("Show prices", true, {group: "settings", description: "Write the price of each pivot"});
var highPaint = Property.color("Pivot high", {color: rgb(239, 83, 80), group: "style", description: "Marks of pivot highs"});
var lowPaint = Property.color("Pivot low", {color: rgb(38, 166, 154), group: "style", description: "Marks of pivot lows"});

// Indices of the pivots of one kind: sign 1 for highs (above every neighbour), -1 for lows.
// A candle beyond which its window reaches is none; only the others are compared one by one.
function pivots(values, left, right, sign) {
  var found = [], span = left + right + 1;
  var reach = sign === 1 ? highest(values, span) : lowest(values, span);
  for (var i = left; i + right < values.length; i++) {
    var v = values[i] * sign, pivot = true;
    if (v < reach[i + right] * sign) continue;
    for (var k = i - left; k <= i + right; k++) {
      if (k !== i && !(v > values[k] * sign)) { pivot = false; break; }
    }
    if (pivot) found.push(i);
  }
  return found;
}

function priceText(price) {
  return String(Number(price.toPrecision(6)));
}

var left = Math.max(1, leftBars), right = Math.max(1, rightBars);
var highs = pivots(source(candles, "high"), left, right, 1);
var lows = pivots(source(candles, "low"), left, right, -1);
var arrowDown = 0xe5c5, arrowUp = 0xe5c7;

for (var h = 0; h < highs.length; h++) {
  var top = candles[highs[h]];
  drawIcon(top.time, top.high, arrowDown, new IconStyle(highPaint.color, 16), new Offset(0, 8));
  if (showPrices) drawTextAt(top.time, top.high, priceText(top.high), new TextStyle(highPaint.color, 10), new Offset(-12, 15));
}
for (var l = 0; l < lows.length; l++) {
  var bottom = candles[lows[l]];
  drawIcon(bottom.time, bottom.low, arrowUp, new IconStyle(lowPaint.color, 16), new Offset(0, -8));
  if (showPrices) drawTextAt(bottom.time, bottom.low, priceText(bottom.low), new TextStyle(lowPaint.color, 10), new Offset(-12, -28));
}
