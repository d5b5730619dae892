// Reference percent changes over fixed periods: technicalindicators' ROC. Reads {"closes": [...]
// oldest first, "periods": [...]} on stdin and prints {period: the ROC of the newest close}.
const ti = require('technicalindicators');

const input = JSON.parse(require('fs').readFileSync(0, 'utf8'));
const out = {};
for (const period of input.periods) {
  const values = ti.ROC.calculate({ period, values: input.closes });
  if (values.length) out[period] = values[values.length - 1];
}
process.stdout.write(JSON.stringify(out));
