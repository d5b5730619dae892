// Reads "op<TAB>a<TAB>b" lines on stdin and prints big.js's answer for each line.
const Big = require('big.js');
Big.DP = 20;
Big.RM = 1; // half-up
Big.NE = -7;
Big.PE = 21;

function numberText(n) {
  return Object.is(n, -0) ? '-0' : String(n);
}

function evaluate(op, a, b) {
  const x = new Big(a);
  switch (op) {
    case 'parse': return x.toString();
    case 'add': return x.plus(b).toString();
    case 'sub': return x.minus(b).toString();
    case 'times': return x.times(b).toString();
    case 'div': return x.div(b).toString();
    case 'cmp': return String(x.cmp(b));
    case 'round': return x.round().toString();
    case 'abs': return x.abs().toString();
    case 'toNumber': return numberText(x.toNumber());
    case 'sign': return x.s < 0 ? '-' : '+';
    default: throw new Error('unknown op ' + op);
  }
}

const lines = require('fs').readFileSync(0, 'utf8').split('\n').filter((l) => l.length);
const out = lines.map((line) => {
  const [op, a, b] = line.split('\t');
  try {
    return evaluate(op, a, b);
  } catch (e) {
    return String(e.message).includes('Division by zero') ? 'ERR:divByZero' : 'ERR:type';
  }
});
process.stdout.write(out.join('\n') + '\n');
