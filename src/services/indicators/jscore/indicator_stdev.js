// Standard deviation of a price over the last candles (population form).
var length = Property.int("Length", 20, {min: 1, max: 1000, group: "settings", description: "Candles measured"});
var src = Property.options("Source", "close", {options: ["open", "high", "low", "close", "hl2", "hlc3", "ohlc4"], group: "settings", description: "Price measured"});
var line = Property.line("Line", {strokeWidth: 2, color: rgb(255, 112, 67), group: "style", description: "Line of the deviation"});

plot(candles, stdev(source(candles, src), Math.max(1, length)), line);
