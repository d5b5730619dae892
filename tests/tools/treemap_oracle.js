// d3-hierarchy's squarified treemap (ratio 1, children largest first, no padding or rounding).
// Usage: node treemap_oracle.js <npm dir>                      reads {"width","height","lists"} on
//        stdin and prints, per list, one [x0, y0, x1, y1] per value in the list's order;
//        node treemap_oracle.js <npm dir> bench <count> <runs>   prints the mean milliseconds of
//        one layout of <count> values, timed inside Node.
const path = require('path');
const { pathToFileURL } = require('url');

function layout(d3, values, width, height) {
  const root = d3.hierarchy({ children: values.map((value, index) => ({ value, index })) })
    .sum((d) => d.value || 0)
    .sort((a, b) => b.value - a.value);
  d3.treemap().tile(d3.treemapSquarify.ratio(1)).size([width, height]).padding(0).round(false)(root);
  return root;
}

(async () => {
  const entry = path.join(process.argv[2], 'node_modules', 'd3-hierarchy', 'dist', 'd3-hierarchy.mjs');
  const d3 = await import(pathToFileURL(entry).href);
  if (process.argv[3] === 'bench') {
    const count = Number(process.argv[4]);
    const runs = Number(process.argv[5]);
    let seed = 7;
    const random = () => ((seed = (seed * 16807) % 2147483647) / 2147483647);
    const values = Array.from({ length: count }, () => 1 + random() * 1000);
    for (let i = 0; i < 5; ++i) layout(d3, values, 1200, 800);
    const start = process.hrtime.bigint();
    for (let i = 0; i < runs; ++i) layout(d3, values, 1200, 800);
    const elapsed = Number(process.hrtime.bigint() - start) / 1e6;
    console.log(JSON.stringify({ msPerLayout: elapsed / runs }));
    return;
  }
  const input = JSON.parse(require('fs').readFileSync(0, 'utf8'));
  const out = input.lists.map((values) => {
    const rects = values.map(() => null);
    for (const leaf of layout(d3, values, input.width, input.height).leaves())
      rects[leaf.data.index] = [leaf.x0, leaf.y0, leaf.x1, leaf.y1];
    return rects;
  });
  console.log(JSON.stringify(out));
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
