// The peer's side of chart_bench, run in the page: the same series and chart size as ours,
// N frames each scrolled by one bar and rendered at once (takeScreenshot draws what is pending
// and copies the panes into one canvas, as ours renders into an image). Leaves its timings in
// window.benchResult.
(function () {
  const params = new URLSearchParams(location.search);
  const frames = Number(params.get('frames') || 300);
  const bars = Number(params.get('bars') || 10000);
  const day = 86400;
  const newest = 1709251200; // 1 March 2024, 00:00 UTC
  const data = [];
  for (let i = bars - 1; i >= 0; --i) {
    const p = benchBar(i);
    data.push({ time: newest - i * day, open: p.open, high: p.high, low: p.low, close: p.close });
  }
  const host = document.getElementById('chart');
  const chart = LightweightCharts.createChart(host, {
    width: 1920, height: 1080, autoSize: false,
    timeScale: { barSpacing: 6, rightOffset: 10, timeVisible: true },
    rightPriceScale: { visible: true },
  });
  const series = chart.addSeries(LightweightCharts.CandlestickSeries, {});
  series.setData(data);
  chart.takeScreenshot(); // the first full layout, not timed
  const times = [];
  for (let f = 0; f < frames; ++f) {
    const start = performance.now();
    chart.timeScale().scrollToPosition(-(f + 1), false);
    chart.takeScreenshot();
    times.push(performance.now() - start);
  }
  const mean = times.reduce((a, b) => a + b, 0) / times.length;
  window.benchResult = { frames, bars, meanMs: mean, minMs: Math.min(...times), maxMs: Math.max(...times) };
})();
