// Volume of every candle as a bar in the colour of its direction, with its average.
var upPaint = Property.color("Up", {color: rgba(38, 166, 154, 160), group: "style", description: "Bars of rising candles"});
var downPaint = Property.color("Down", {color: rgba(239, 83, 80, 160), group: "style", description: "Bars of falling candles"});
var showAverage = Property.bool("Show average", true, {group: "settings", description: "Draw the average volume"});
var length = Property.int("Average length", 20, {min: 1, max: 1000, group: "settings", description: "Candles averaged"});
var averagePaint = Property.line("Average", {strokeWidth: 1, color: rgb(41, 182, 246), group: "style", description: "Line of the average"});

var volumes = source(candles, "volume");
var bars = new Histogram(CoordinatesType.priceAndTime);
bars.points = source(candles, "time");
bars.highs = volumes;
bars.colors = directionColors(candles, upPaint.color, downPaint.color);
// The scale starts at zero volume.
drawHLine(0, new Paint(0x00000000, 1));
drawHistogram(bars, averagePaint);
if (showAverage) plot(candles, sma(volumes, Math.max(1, length)), averagePaint);
