// Times one mixed workload (parse, add, times, div, toString) through BigFloat and through
// big.js under Node, and prints the ratio; then the same for the most expensive operations on
// texts at Big's bounds (which Big refuses as `type` and big.js carries out in full).
#include <QCoreApplication>
#include <QProcess>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/math/BigFloat.h"

using zt::Big;
using zt::BigFloat;

namespace {

// Builds count decimal texts from a fixed seed, so every run and the Node side see the same
// inputs. The fraction is drawn from 0 to 99999999 and then raised by one, so it is never zero.
// For example, whole 42 and frac 4 give "42.5".
std::vector<std::string> makeInputs(size_t count) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> whole(0, 99999), frac(0, 99999999);
    std::vector<std::string> out;
    for (size_t i = 0; i < count; ++i)
        out.push_back(std::to_string(whole(rng)) + "." + std::to_string(frac(rng) + 1));
    return out;
}

// Reads the inputs from standard input, one per line, and takes the round count from the first
// argument after the script. It repeats main's loop of plus, times, minus and div, and prints the
// elapsed milliseconds and a checksum of text lengths, separated by a space. Big.DP = 20 caps
// division at 20 decimal places.
const char* nodeScript = R"JS(
const Big = require('big.js'); Big.DP = 20; Big.RM = 1;
const inputs = require('fs').readFileSync(0, 'utf8').split('\n').filter(Boolean);
const rounds = +process.argv[1];
let total = 0;
const start = process.hrtime.bigint();
for (let r = 0; r < rounds; r++) {
  let acc = new Big(0);
  for (let i = 0; i + 1 < inputs.length; i++) {
    const a = new Big(inputs[i]), b = new Big(inputs[i + 1]);
    acc = acc.plus(a.times(b)).minus(b);
    total += a.div(b).toString().length;
  }
  total += acc.toString().length;
}
const ns = Number(process.hrtime.bigint() - start);
console.log(ns / 1e6 + ' ' + total);
)JS";

// The costliest operations at the bounds: each operand pair and the operation.
struct Extreme {
    // The label printed in the results table; op picks the operation and a and b are its operand
    // texts.
    const char* name;
    std::string op, a, b;
};

// a is 999 sevens and a final 1, and b is 999 threes and a final 9. The div case scales a by
// e2000, and the add case puts its two operands 100000 places apart.
std::vector<Extreme> makeExtremes() {
    std::string a(1000, '7'), b(1000, '3');
    a.back() = '1';
    b.back() = '9';
    return {
        {"times of two 1000-digit numbers", "times", a, b},
        {"1000-digit / 1000-digit, quotient of 3000 digits", "div", a + "e2000", b},
        {"sum of operands 100000 places apart", "add", "1e100000", "1"},
        {"100000-digit text", "parse", std::string(100000, '5'), "0"},
    };
}

// For each tab-separated op, a and b line, it times rounds repetitions and prints the mean
// milliseconds per operation, space-separated and in input order. "parse" matches no branch, so
// only the constructor is timed.
const char* nodeExtremes = R"JS(
const Big = require('big.js'); Big.DP = 20; Big.RM = 1;
const lines = require('fs').readFileSync(0, 'utf8').split('\n').filter(Boolean);
const rounds = +process.argv[1];
const out = [];
for (const line of lines) {
  const [op, a, b] = line.split('\t');
  const start = process.hrtime.bigint();
  for (let r = 0; r < rounds; r++) {
    const x = new Big(a);
    if (op === 'times') x.times(b); else if (op === 'div') x.div(b); else if (op === 'add') x.plus(b);
  }
  out.push(Number(process.hrtime.bigint() - start) / 1e6 / rounds);
}
console.log(out.join(' '));
)JS";

// NODE_PATH points at ZT_NPM_DIR's node_modules so require('big.js') resolves. Closing the write
// channel ends standard input, so readFileSync(0) returns. The wait is capped at 600000 ms. A
// nonzero exit is reported on standard error, but the reply is still returned, and callers judge
// it by its word count.
QStringList runNode(const char* script, int rounds, const std::string& input) {
    QProcess node;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("NODE_PATH", QStringLiteral(ZT_NPM_DIR) + "/node_modules");
    node.setProcessEnvironment(env);
    node.start("node", {"-e", script, QString::number(rounds)});
    node.write(input.c_str());
    node.closeWriteChannel();
    node.waitForFinished(600000);
    const QStringList reply = QString::fromUtf8(node.readAllStandardOutput()).trimmed().split(' ');
    if (node.exitCode() != 0) std::fprintf(stderr, "node failed: %s\n", node.readAllStandardError().constData());
    return reply;
}

int benchExtremes() {
    const int rounds = 20;
    const std::vector<Extreme> extremes = makeExtremes();
    std::string input;
    for (const Extreme& x : extremes) input += x.op + "\t" + x.a + "\t" + x.b + "\n";
    const QStringList theirs = runNode(nodeExtremes, rounds, input);
    // A failed or cut-short Node run yields a different number of timings, so the case-by-case
    // table is skipped.
    if (theirs.size() != static_cast<qsizetype>(extremes.size())) return 1;
    std::printf("at the bounds (ms per operation, Big refuses, big.js computes):\n");
    for (size_t i = 0; i < extremes.size(); ++i) {
        const Extreme& x = extremes[i];
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < rounds; ++r) {
            // A BigError from parsing or from the operation is swallowed, so its throw and
            // unwinding count in the measured time. The results themselves are discarded.
            try {
                const Big a(x.a);
                if (x.op == "times") a.times(Big(x.b));
                else if (x.op == "div") a.div(Big(x.b));
                else if (x.op == "add") a.add(Big(x.b));
            } catch (const zt::BigError&) {
            }
        }
        const double ours =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / rounds;
        const double node = theirs[static_cast<qsizetype>(i)].toDouble();
        std::printf("  %-50s Big %8.3f, big.js %8.3f, ratio %.2f\n", x.name, ours, node, node / ours);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = 20;
    // 20000 inputs give 19999 adjacent pairs per round, the same pairs the Node loop walks.
    const std::vector<std::string> inputs = makeInputs(20000);

    size_t total = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r) {
        BigFloat acc;
        for (size_t i = 0; i + 1 < inputs.size(); ++i) {
            const BigFloat a = BigFloat::parse(inputs[i]), b = BigFloat::parse(inputs[i + 1]);
            // The accumulator and the summed text lengths keep every result in use. The checksum
            // printed beside Node's lets the two runs be compared by eye.
            acc = acc + a * b - b;
            total += (a / b).toString().size();
        }
        total += acc.toString().size();
    }
    const double oursMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    std::string joined;
    for (const auto& s : inputs) joined += s + "\n";
    const QStringList reply = runNode(nodeScript, rounds, joined);
    // The script prints exactly two words, milliseconds and checksum; anything else means Node
    // failed.
    if (reply.size() != 2) return 1;
    const double nodeMs = reply[0].toDouble();
    std::printf("BigFloat: %.1f ms, big.js: %.1f ms (checksums %zu / %s)\n", oursMs, nodeMs, total,
                qPrintable(reply[1]));
    std::printf("speed ratio (big.js time / BigFloat time): %.2f\n", nodeMs / oursMs);
    // The extremes run last, and its status becomes the exit code.
    return benchExtremes();
}
