// Wilder's (relative) moving average: an exponential average with the weight 1 / length.
var length = Property.int("Length", 14, {min: 1, max: 1000, group: "settings", description: "Candles averaged"});
var src = Property.options("Source", "close", {options: ["open", "high", "low", "close", "hl2", "hlc3", "ohlc4"], group: "settings", description: "Price averaged"});
var line = Property.line("Line", {strokeWidth: 2, color: rgb(102, 187, 106), group: "style", description: "Line of the average"});

plot(candles, rma(source(candles, src), Math.max(1, length)), line);
