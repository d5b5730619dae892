// The peer's side of chart_bench, run in the page: the same series and chart size as ours,
// N frames each scrolled by one bar. The library paints in its animation-frame callback, so a
// frame is timed from a callback queued just before the library's to one queued just after it,
// plus the scroll call; the end callback then reads one pixel of every canvas, which makes
// Chromium rasterise what the frame recorded (ours rasterises into its image while painting).
// takeScreenshot is not used: called right after a scroll it never returns in headless
// Chromium 156, and its canvas copy costs far more than a frame. Leaves its timings in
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
  const canvases = () => Array.from(host.querySelectorAll('canvas'));
  const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));

  // One scrolled frame: [scroll ms, paint ms, rasterise ms].
  const timedFrame = (position) => new Promise((resolve) => requestAnimationFrame(() => {
    let paintStart = 0;
    requestAnimationFrame(() => { paintStart = performance.now(); });
    const scrollStart = performance.now();
    chart.timeScale().scrollToPosition(position, false);
    const scroll = performance.now() - scrollStart;
    requestAnimationFrame(() => {
      const paintEnd = performance.now();
      for (const canvas of canvases()) canvas.getContext('2d').getImageData(0, 0, 1, 1);
      resolve([scroll, paintEnd - paintStart, performance.now() - paintEnd]);
    });
  }));

  (async () => {
    await nextFrame(); // the first full layout and a few warm-up frames, not timed
    for (let f = 0; f < 10; ++f) await timedFrame(f + 1);
    const times = [];
    let paint = 0, raster = 0;
    for (let f = 0; f < frames; ++f) {
      const [s, p, r] = await timedFrame(-(f + 1));
      times.push(s + p + r);
      paint += p;
      raster += r;
    }
    const mean = times.reduce((a, b) => a + b, 0) / times.length;
    const sorted = times.slice().sort((a, b) => a - b);
    window.benchResult = { frames, bars, meanMs: mean, medianMs: sorted[Math.floor(frames / 2)], paintMs: paint / frames, rasterMs: raster / frames,
      minMs: Math.min(...times), maxMs: Math.max(...times) };
  })().catch((e) => { window.benchResult = { error: String(e && e.stack || e) }; });
})();
