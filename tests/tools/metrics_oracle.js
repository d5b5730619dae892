// Reference values of the technical metrics from two indicator libraries. Reads a JSON list of
// candle series on stdin, each a list of [high, low, close, volume] bars newest first, and prints
// for each series an object of metric id -> value (ids whose window the series lacks are left out).
const { pathToFileURL } = require('url');
const ti = require('technicalindicators');

function lastOf(list) {
  return list.length ? list[list.length - 1] : undefined;
}

function reference(ts, bars) {
  const n = bars.length;
  // The k newest bars, oldest first.
  const take = (k, from = 0) => bars.slice(from, from + k).reverse();
  const series = (k, from = 0) => {
    const b = take(k, from);
    return { high: b.map((x) => x[0]), low: b.map((x) => x[1]), close: b.map((x) => x[2]), volume: b.map((x) => x[3]) };
  };
  const out = {};
  const candles = (k) => take(k).map(([high, low, close, volume]) => ({ open: close, high, low, close, volume }));

  for (const p of [10, 20, 50, 100, 200]) {
    if (n >= p) out['SMA' + p] = lastOf(ti.SMA.calculate({ period: p, values: series(p).close }));
  }
  if (n >= 15) {
    const rsi = new ts.RSI(14, ts.SMA);
    for (const c of series(15).close) rsi.update(c);
    out['RSI'] = Number(rsi.getResult());
  }
  if (n >= 67) {
    const ema = (p, values) => lastOf(ti.EMA.calculate({ period: p, values }));
    const lines = [];
    for (let k = 16; k >= 0; k--) lines.push(ema(12, series(23, k).close) - ema(26, series(51, k).close));
    const signal = ema(9, lines);
    out['MACD Line'] = lines[16];
    out['MACD Signal'] = signal;
    out['MACD Histogram'] = lines[16] - signal;
  }
  if (n >= 20) {
    const bb = lastOf(ti.BollingerBands.calculate({ period: 20, stdDev: 2, values: series(20).close }));
    out['BB Middle'] = bb.middle;
    out['BB Upper'] = bb.upper;
    out['BB Lower'] = bb.lower;
    out['BB Width'] = ((bb.upper - bb.lower) / bb.middle) * 100;
    out['BB %B'] = bb.pb * 100;
  }
  if (n >= 14) {
    const s = series(14);
    out['Stochastic %K'] = lastOf(ti.Stochastic.calculate({ ...s, period: 14, signalPeriod: 1 })).k;
    out['Williams %R'] = lastOf(ti.WilliamsR.calculate({ ...s, period: 14 }));
    const closes = s.close;
    const returns = [];
    for (let i = 1; i < closes.length; i++) returns.push((closes[i] - closes[i - 1]) / closes[i - 1]);
    out['Volatility'] = ts.getStandardDeviation(returns) * Math.sqrt(252) * 100;
  }
  if (n >= 15) {
    out['Momentum'] = lastOf(ti.ROC.calculate({ period: 14, values: series(15).close }));
    const atr = new ts.ATR(14, ts.SMA);
    const dx = new ts.DX(14, ts.SMA);
    for (const c of candles(15)) {
      atr.update(c);
      dx.update(c);
    }
    out['ATR'] = Number(atr.getResult());
    out['ADX'] = Number(dx.getResult());
    out['DMI'] = (dx.pdi - dx.mdi) * 100;
  }
  if (n >= 52) {
    const cloud = lastOf(ti.IchimokuCloud.calculate({
      ...series(52), conversionPeriod: 9, basePeriod: 26, spanPeriod: 52, displacement: 26 }));
    out['Ichimoku Tenkan-sen'] = cloud.conversion;
    out['Ichimoku Kijun-sen'] = cloud.base;
  }
  if (n >= 26) {
    const cloud = lastOf(ti.IchimokuCloud.calculate({
      ...series(26), conversionPeriod: 9, basePeriod: 26, spanPeriod: 26, displacement: 26 }));
    out['Ichimoku Base Line'] = cloud.base;
  }
  if (n >= 2) {
    out['Parabolic SAR'] = lastOf(ti.PSAR.calculate({ ...series(Math.min(10, n)), step: 0.02, max: 0.2 }));
  }
  if (n >= 20) {
    out['CCI'] = lastOf(ti.CCI.calculate({ ...series(20), period: 20 }));
    out['VWAP'] = lastOf(ti.VWAP.calculate(series(20)));
    const cmf = new ts.CMF(20);
    for (const c of candles(20)) cmf.update(c);
    out['CMF'] = Number(cmf.getResult());
  }
  if (n >= 34) {
    out['Awesome Oscillator'] = lastOf(ti.AwesomeOscillator.calculate({ ...series(34), fastPeriod: 5, slowPeriod: 34 }));
  }
  if (n >= 13) {
    const m = lastOf(ti.SMA.calculate({ period: 13, values: series(13).close }));
    out['Bull Bear Power'] = bars[0][0] - m + (bars[0][1] - m);
  }
  if (n >= 29) {
    const uo = new ts.UltimateOscillator({ shortPeriod: 7, mediumPeriod: 14, longPeriod: 28 });
    for (const c of candles(29)) uo.update(c);
    out['Ultimate Oscillator'] = Number(uo.getResult());
  }
  if (n >= 9) out['Hull Moving Average'] = lastOf(ti.WMA.calculate({ period: 9, values: series(9).close }));
  return out;
}

(async () => {
  const ts = await import(pathToFileURL(require.resolve('trading-signals')).href);
  const input = JSON.parse(require('fs').readFileSync(0, 'utf8'));
  process.stdout.write(JSON.stringify(input.map((bars) => reference(ts, bars))));
})().catch((e) => {
  process.stderr.write(String(e && e.stack ? e.stack : e));
  process.exit(1);
});
