// Average true range: Wilder's average of the true range, from the second candle on.
var length = Property.int("Length", 14, {min: 1, max: 1000, group: "settings", description: "Candles averaged"});
var line = Property.line("Line", {strokeWidth: 2, color: rgb(239, 83, 80), group: "style", description: "Line of the average true range"});

plot(candles, atr(candles, Math.max(1, length)), line);
