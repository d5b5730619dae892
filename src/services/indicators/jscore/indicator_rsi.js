// Relative strength index with Wilder's averages, between its overbought and oversold bands.
var length = Property.int("Length", 14, {min: 1, max: 1000, group: "settings", description: "Candles averaged"});
var src = Property.options("Source", "close", {options: ["open", "high", "low", "close", "hl2", "hlc3", "ohlc4"], group: "settings", description: "Price measured"});
var overbought = Property.double("Overbought", 70, {min: 0, max: 100, group: "settings", description: "Upper band"});
var oversold = Property.double("Oversold", 30, {min: 0, max: 100, group: "settings", description: "Lower band"});
var line = Property.line("Line", {strokeWidth: 2, color: rgb(126, 87, 194), group: "style", description: "Line of the index"});
var bands = Property.line("Bands", {strokeWidth: 1, color: rgba(120, 123, 134, 200), group: "style", description: "Lines of the bands"});
var background = Property.fill("Background", {color: rgba(126, 87, 194, 28), group: "style", description: "Area between the bands"});

if (candles.length > 0) {
  var first = candles[0].time, last = candles[candles.length - 1].time;
  // The pane always shows the whole scale.
  drawHLine(0, new Paint(0x00000000, 1));
  drawHLine(100, new Paint(0x00000000, 1));
  drawFill(new Path().add(first, oversold).add(last, oversold).add(last, overbought).add(first, overbought), background);
  drawHLine(overbought, bands);
  drawHLine(oversold, bands);
  plot(candles, rsi(source(candles, src), Math.max(1, length)), line);
}
