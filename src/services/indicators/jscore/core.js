// The library every indicator script runs with: candles, paints, property declarations,
// drawing functions (each sends one message to the chart) and a few series helpers.
//
// Colours are 32-bit ARGB numbers (0xff2196f3). Series are arrays with one value per candle,
// oldest first, NaN where a value is not defined yet; NaN points are not drawn.

// One bar: open time in epoch milliseconds, prices, volume, and whether it closed up.
function Candle(time, open, close, high, low, volume, up) {
  this.time = time;
  this.open = open;
  this.close = close;
  this.high = high;
  this.low = low;
  this.volume = volume === undefined ? 0.0 : volume;
  this.up = up === undefined ? open <= close : up;
}

// The candles of a flat series of six numbers per bar (time, open, close, high, low, volume).
Candle.fromSeries = function (bars) {
  var count = Math.floor(bars.length / 6);
  var out = new Array(count);
  for (var i = 0, j = 0; i < count; i++, j += 6) {
    var open = bars[j + 1], close = bars[j + 2];
    out[i] = new Candle(bars[j], open, close, bars[j + 3], bars[j + 4], bars[j + 5], open <= close);
  }
  return out;
};

// How to draw: a stroke width in pixels and an ARGB colour.
function Paint(color, strokeWidth) {
  this.strokeWidth = strokeWidth === undefined ? 1 : strokeWidth;
  this.color = color === undefined ? 0xffffffff : color;
}

Paint.prototype.withWidth = function (strokeWidth) {
  return new Paint(this.color, strokeWidth);
};

Paint.prototype.withColor = function (color) {
  return new Paint(color, this.strokeWidth);
};

// An ARGB colour from red, green and blue (0 to 255), opaque.
function rgb(r, g, b) {
  return rgba(r, g, b, 255);
}

// An ARGB colour from red, green, blue and alpha, each 0 to 255.
function rgba(r, g, b, a) {
  var c = function (v) { return Math.max(0, Math.min(255, Math.floor(v))); };
  return ((c(a) * 16777216) + (c(r) << 16) + (c(g) << 8) + c(b));
}

// The colour with another alpha (0 to 255).
function withAlpha(color, alpha) {
  return (color % 16777216) + Math.max(0, Math.min(255, Math.floor(alpha))) * 16777216;
}

// Coordinates of a drawing: chart time and price, or pixels of the pane (x to the right from
// its left edge, y down from its top edge).
var CoordinatesType = { screen: 'screen', priceAndTime: 'priceAndTime' };

// A shift of a point: dx to the right, dy upwards, in pixels or in time and price.
function Offset(dx, dy, coordinatesType) {
  this.dx = dx;
  this.dy = dy;
  this.coordinatesType = coordinatesType || CoordinatesType.screen;
}

// Points of a poly-line or of a filled polygon.
function Path(coordinatesType) {
  this.points = [];
  this.coordinatesType = coordinatesType || CoordinatesType.priceAndTime;
}

Path.prototype.add = function (x, y) {
  this.points.push(x, y);
  return this;
};

Path.prototype.isEmpty = function () {
  return this.points.length === 0;
};

// Bars standing on the zero line: one x, one height and one colour per bar.
function Histogram(coordinatesType) {
  this.points = [];
  this.highs = [];
  this.colors = [];
  this.coordinatesType = coordinatesType || CoordinatesType.priceAndTime;
}

Histogram.prototype.add = function (x, high, color) {
  this.points.push(x);
  this.highs.push(high);
  this.colors.push(color);
  return this;
};

// The look of a text: size in pixels, colour, weight and slant.
function TextStyle(color, fontSize, isBold, isItalic) {
  if (color !== undefined) this.color = color;
  if (fontSize !== undefined) this.fontSize = fontSize;
  if (isBold !== undefined) this.isBold = isBold;
  if (isItalic !== undefined) this.isItalic = isItalic;
}

// The look of an icon: size in pixels and colour.
function IconStyle(color, size) {
  if (color !== undefined) this.color = color;
  if (size !== undefined) this.size = size;
}

// Values the user sets per chart. A declaration gives the chart's value of its name, or else
// its own default. The chart fills the stores before each run.
var Property = {
  _mapOptions: new Map(),
  _mapBool: new Map(),
  _mapInt: new Map(),
  _mapDouble: new Map(),
  _mapLine: new Map(),
  _mapRGBA: new Map(),

  _pick: function (store, name, value) {
    return store.has(name) ? store.get(name) : value;
  },
  _param: function (params, key, value) {
    return params && params[key] !== undefined ? params[key] : value;
  },

  options: function (name, value, params) {
    return Property._pick(Property._mapOptions, name, value);
  },
  bool: function (name, value, params) {
    return Property._pick(Property._mapBool, name, value);
  },
  int: function (name, value, params) {
    return Property._pick(Property._mapInt, name, value);
  },
  double: function (name, value, params) {
    return Property._pick(Property._mapDouble, name, value);
  },
  string: function (name, value, params) {
    return value;
  },
  // A paint of the chart's line value, else of the declared strokeWidth (1) and colour (white).
  line: function (name, params) {
    if (Property._mapLine.has(name)) return Property._mapLine.get(name);
    return new Paint(Property._param(params, 'color', 0xffffffff), Property._param(params, 'strokeWidth', 1));
  },
  // A paint of the chart's colour, else of the declared colour (white).
  color: function (name, params) {
    if (Property._mapRGBA.has(name)) return Property._mapRGBA.get(name);
    return new Paint(Property._param(params, 'color', 0xffffffff));
  },
  fill: function (name, params) {
    return Property.color(name, params);
  }
};

// Drawing. Each call sends one message; the chart files one drawing per message, painted in
// the order they were sent. The payload goes as a value, which the runtime reads as the JSON it
// stands for: no number is written as text on the way.

function _paintOf(paint) {
  if (!paint) return {};
  return { strokeWidth: paint.strokeWidth, color: paint.color };
}

function _offsetOf(offset) {
  if (!offset) return null;
  return { dx: offset.dx, dy: offset.dy, coordinatesType: offset.coordinatesType };
}

function drawLine(x1, y1, x2, y2, paint, offset1, offset2) {
  sendMessage('drawLine', ({
    x1: x1, y1: y1, x2: x2, y2: y2,
    offset1: _offsetOf(offset1), offset2: _offsetOf(offset2), paint: _paintOf(paint)
  }));
}

function drawPath(path, paint) {
  sendMessage('drawPath', ({
    path: { points: path.points, coordinatesType: path.coordinatesType }, paint: _paintOf(paint)
  }));
}

function drawFill(path, paint) {
  sendMessage('drawFill', ({
    path: { points: path.points, coordinatesType: path.coordinatesType }, paint: _paintOf(paint)
  }));
}

function drawHistogram(histogram, paint) {
  sendMessage('drawHistogram', ({
    histogram: {
      points: histogram.points, highs: histogram.highs, colors: histogram.colors,
      coordinatesType: histogram.coordinatesType
    },
    paint: _paintOf(paint)
  }));
}

function drawHLine(y, paint) {
  sendMessage('drawHLine', ({ y: y, paint: _paintOf(paint) }));
}

function drawRectangle(x1, y1, x2, y2, paint, offset1, offset2) {
  sendMessage('drawRectangle', ({
    x1: x1, y1: y1, x2: x2, y2: y2,
    offset1: _offsetOf(offset1), offset2: _offsetOf(offset2), paint: _paintOf(paint)
  }));
}

function drawTextAt(x, y, text, textStyle, offset) {
  sendMessage('drawTextAt', ({
    x: x, y: y, text: String(text), offset: _offsetOf(offset), textStyle: textStyle || {}
  }));
}

function drawIcon(x, y, codepoint, iconStyle, offset) {
  sendMessage('drawIcon', ({
    x: x, y: y, offset: _offsetOf(offset), codepoint: codepoint, iconStyle: iconStyle || null
  }));
}

// Prints each element on a line of its own in the debug console.
function debugDataframe(list) {
  sendMessage('internalDebug_Dataframe', ({ dataframe: list }));
}

// The pane as it was laid out for this run: times and prices to pixels and back. The price
// range is the one of the last layout, since a run comes before its pane fits its range.
var chartView = { leftTime: 0, msPerPixel: 1, low: 0, pricePerPixel: 1, height: 0, width: 0, candleWidth: 0 };

function timestampToX(time) {
  return (time - chartView.leftTime) / chartView.msPerPixel;
}

function xToTimestamp(x) {
  return Math.trunc(chartView.leftTime + x * chartView.msPerPixel);
}

function priceToY(price) {
  return chartView.height - (price - chartView.low) / chartView.pricePerPixel;
}

function yToPrice(y) {
  return chartView.low + (chartView.height - y) * chartView.pricePerPixel;
}

// Series helpers. The runtime may do them natively: its `__seriesNative` gives the same numbers
// for series held in Float64Arrays and candles with number fields, and undefined for anything
// else, which the script forms below then take.

var _native = typeof __seriesNative === 'object' && __seriesNative !== null ? __seriesNative : null;

function _series(length) {
  var out = new Float64Array(length);
  out.fill(NaN);
  return out;
}

function _firstDefined(values) {
  for (var i = 0; i < values.length; i++) if (!isNaN(values[i])) return i;
  return values.length;
}

// A price of every candle: open, high, low, close, hl2, hlc3, ohlc4 or volume; or its time.
function source(list, name) {
  return (_native && _native.source(list, name)) || _source(list, name);
}

function _source(list, name) {
  var n = list.length, out = new Float64Array(n), i, c;
  switch (name) {
    case 'open': for (i = 0; i < n; i++) out[i] = list[i].open; break;
    case 'high': for (i = 0; i < n; i++) out[i] = list[i].high; break;
    case 'low': for (i = 0; i < n; i++) out[i] = list[i].low; break;
    case 'hl2': for (i = 0; i < n; i++) { c = list[i]; out[i] = (c.high + c.low) / 2; } break;
    case 'hlc3': for (i = 0; i < n; i++) { c = list[i]; out[i] = (c.high + c.low + c.close) / 3; } break;
    case 'ohlc4': for (i = 0; i < n; i++) { c = list[i]; out[i] = (c.open + c.high + c.low + c.close) / 4; } break;
    case 'volume': for (i = 0; i < n; i++) out[i] = list[i].volume; break;
    case 'time': for (i = 0; i < n; i++) out[i] = list[i].time; break;
    default: for (i = 0; i < n; i++) out[i] = list[i].close;
  }
  return out;
}

// The colour of each candle's direction: `up` for a candle that closed at or above its open,
// else `down`.
function directionColors(list, up, down) {
  return (_native && _native.directionColors(list, up, down)) || _directionColors(list, up, down);
}

function _directionColors(list, up, down) {
  var out = new Float64Array(list.length);
  for (var i = 0; i < list.length; i++) out[i] = list[i].up ? up : down;
  return out;
}

// Simple moving average over the last `period` values.
function sma(values, period) {
  return (_native && _native.sma(values, period)) || _sma(values, period);
}

function _sma(values, period) {
  var out = _series(values.length), sum = 0, count = 0;
  for (var i = 0; i < values.length; i++) {
    var v = values[i];
    if (v !== v) { sum = 0; count = 0; continue; }
    sum += v;
    count++;
    if (count > period) { sum -= values[i - period]; count = period; }
    if (count === period) {
      // A fresh sum now and then keeps rounding from building up.
      if (i % 1024 === 0) { sum = 0; for (var k = i - period + 1; k <= i; k++) sum += values[k]; }
      out[i] = sum / period;
    }
  }
  return out;
}

// Linearly weighted moving average: the newest value weighs `period`, the oldest 1. The
// weighted sum and the plain sum of the window follow it from one value to the next; both are
// summed afresh now and then, and wherever a value that is not finite is in the window.
function wma(values, period) {
  return (_native && _native.wma(values, period)) || _wma(values, period);
}

function _wma(values, period) {
  var out = _series(values.length), denominator = period * (period + 1) / 2;
  var weighted = NaN, plain = NaN;
  for (var i = _firstDefined(values) + period - 1; i < values.length; i++) {
    var v = values[i], nextWeighted = weighted + period * v - plain;
    if (i % 1024 !== 0 && nextWeighted - nextWeighted === 0) {
      weighted = nextWeighted;
      plain += v - values[i - period];
    } else {
      weighted = 0;
      plain = 0;
      for (var w = 1; w <= period; w++) {
        var x = values[i - period + w];
        weighted += x * w;
        plain += x;
      }
    }
    out[i] = weighted / denominator;
  }
  return out;
}

// Moving average with the weight alpha on the newest value, started from the simple average
// of the first `period` values.
function _smoothed(values, period, alpha) {
  var out = _series(values.length), start = _firstDefined(values), seed = start + period - 1;
  if (seed >= values.length) return out;
  var sum = 0;
  for (var i = start; i <= seed; i++) sum += values[i];
  var prev = sum / period;
  out[seed] = prev;
  for (var j = seed + 1; j < values.length; j++) {
    prev = (values[j] - prev) * alpha + prev;
    out[j] = prev;
  }
  return out;
}

// Exponential moving average (alpha 2 / (period + 1)).
function ema(values, period) {
  return (_native && _native.ema(values, period)) || _smoothed(values, period, 2 / (period + 1));
}

// Wilder's moving average (alpha 1 / period).
function rma(values, period) {
  return (_native && _native.rma(values, period)) || _smoothed(values, period, 1 / period);
}

// Population standard deviation of the last `period` values, where their average is defined
// (`mean`, the sma of the values over the period, when the caller has it already).
// The sums of the values' distances from a value of the window and of their squares follow the
// window; they start afresh from the newest value every `period` values, so that the distances
// stay as small as the window's spread and the variance keeps its digits.
function stdev(values, period, mean) {
  return (_native && _native.stdev(values, period, mean)) || _stdev(values, period, mean);
}

function _stdev(values, period, mean) {
  var out = _series(values.length);
  if (!mean) mean = sma(values, period);
  var origin = NaN, linear = 0, square = 0, fresh = 0;
  for (var i = period - 1; i < values.length; i++) {
    var m = mean[i];
    if (m !== m) { origin = NaN; continue; }
    if (origin === origin && i < fresh) {
      var added = values[i] - origin, removed = values[i - period] - origin;
      linear += added - removed;
      square += added * added - removed * removed;
    } else {
      origin = values[i];
      linear = 0;
      square = 0;
      for (var k = i - period + 1; k <= i; k++) { var d = values[k] - origin; linear += d; square += d * d; }
      fresh = i + period;
    }
    var variance = (square - linear * linear / period) / period;
    if (variance - variance !== 0) origin = NaN;
    out[i] = Math.sqrt(variance < 0 ? 0 : variance);
  }
  return out;
}

// Sum of the last `period` values: followed from one value to the next, and summed afresh now and
// then and wherever a value that is not finite is in the window.
function sum(values, period) {
  return (_native && _native.sum(values, period)) || _sum(values, period);
}

function _sum(values, period) {
  var out = _series(values.length), s = NaN;
  for (var i = period - 1; i < values.length; i++) {
    var next = s + values[i] - values[i - period];
    if (i % 1024 !== 0 && next - next === 0) {
      s = next;
    } else {
      s = 0;
      for (var k = i - period + 1; k <= i; k++) s += values[k];
    }
    out[i] = s;
  }
  return out;
}

// The highest (sign 1) or lowest (sign -1) of the last `period` values: the newest value if it is
// not a number, else the extreme of the numbers. The window's candidates are kept in a queue,
// oldest first, each beyond every later one, so that each value enters and leaves it once.
function _extreme(values, period, sign) {
  var out = _series(values.length), queue = new Int32Array(values.length), head = 0, tail = 0;
  for (var i = 0; i < values.length; i++) {
    var v = values[i];
    if (v === v) {
      while (tail > head && !(sign * values[queue[tail - 1]] > sign * v)) tail--;
      queue[tail++] = i;
    }
    while (tail > head && queue[head] <= i - period) head++;
    if (i >= period - 1) out[i] = v !== v ? v : values[queue[head]];
  }
  return out;
}

// Highest and lowest of the last `period` values.
function highest(values, period) {
  return (_native && _native.highest(values, period)) || _extreme(values, period, 1);
}

function lowest(values, period) {
  return (_native && _native.lowest(values, period)) || _extreme(values, period, -1);
}

// True range: the largest of high - low and the distances of high and low from the previous
// close; not defined on the first candle, which has no previous close.
function trueRange(list) {
  return (_native && _native.trueRange(list)) || _trueRange(list);
}

function _trueRange(list) {
  var out = _series(list.length);
  for (var i = 1; i < list.length; i++) {
    var c = list[i], prevClose = list[i - 1].close;
    out[i] = Math.max(c.high - c.low, Math.abs(c.high - prevClose), Math.abs(c.low - prevClose));
  }
  return out;
}

// Average true range: Wilder's average of the true range.
function atr(list, period) {
  return rma(trueRange(list), period);
}

// Relative strength index with Wilder's averages of gains and losses.
function rsi(values, period) {
  return (_native && _native.rsi(values, period)) || _rsi(values, period);
}

function _rsi(values, period) {
  var out = _series(values.length), start = _firstDefined(values);
  if (start + period >= values.length) return out;
  var gain = 0, loss = 0;
  for (var i = start + 1; i <= start + period; i++) {
    var change = values[i] - values[i - 1];
    if (change > 0) gain += change; else loss -= change;
  }
  gain /= period;
  loss /= period;
  out[start + period] = loss === 0 ? 100 : (gain === 0 ? 0 : 100 - 100 / (1 + gain / loss));
  for (var j = start + period + 1; j < values.length; j++) {
    var delta = values[j] - values[j - 1];
    gain = (gain * (period - 1) + (delta > 0 ? delta : 0)) / period;
    loss = (loss * (period - 1) + (delta < 0 ? -delta : 0)) / period;
    out[j] = loss === 0 ? 100 : (gain === 0 ? 0 : 100 - 100 / (1 + gain / loss));
  }
  return out;
}

// Draws the defined values of a series as one line through the candles' times.
function plot(list, values, paint) {
  if (!paint || !(paint.strokeWidth > 0)) return;
  var path = new Path(CoordinatesType.priceAndTime), points = _native && _native.plotPoints(list, values);
  if (points) {
    path.points = points;
  } else {
    points = path.points;
    for (var i = 0, k = 0; i < list.length; i++) {
      var v = values[i];
      if (v === v && v !== Infinity && v !== -Infinity) {
        points[k++] = list[i].time;
        points[k++] = v;
      }
    }
  }
  if (path.points.length >= 4) drawPath(path, paint);
}
