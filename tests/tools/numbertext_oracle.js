// Reads "bits<TAB>digits<TAB>precision" lines on stdin (bits: the double's 16 hexadecimal
// digits) and prints toFixed(digits), toPrecision(precision), String(x) and the real text
// (String(x) with ".0" after a whole number) for each, tab-separated.
const lines = require('fs').readFileSync(0, 'utf8').split('\n').filter((l) => l.length > 0);
const view = new DataView(new ArrayBuffer(8));
const out = [];
for (const line of lines) {
  const [bits, digits, precision] = line.split('\t');
  view.setBigUint64(0, BigInt('0x' + bits));
  const x = view.getFloat64(0);
  const s = String(x);
  const real = /^-?\d+$/.test(s) ? s + '.0' : s;
  out.push([x.toFixed(Number(digits)), x.toPrecision(Number(precision)), s, real].join('\t'));
}
process.stdout.write(out.join('\n') + '\n');
