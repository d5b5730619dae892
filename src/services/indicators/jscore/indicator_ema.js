// Exponential moving average, started from the simple average of the first candles.
var length = Property.int("Length", 20, {min: 1, max: 1000, group: "settings", description: "Candles averaged"});
var src = Property.options("Source", "close", {options: ["open", "high", "low", "close", "hl2", "hlc3", "ohlc4"], group: "settings", description: "Price averaged"});
var line = Property.line("Line", {strokeWidth: 2, color: rgb(41, 182, 246), group: "style", description: "Line of the average"});

plot(candles, ema(source(candles, src), Math.max(1, length)), line);
