// Times one mixed workload (parse, add, times, div, toString) through BigFloat and through
// big.js under Node, and prints the ratio.
#include <QCoreApplication>
#include <QProcess>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/math/BigFloat.h"

using zt::BigFloat;

namespace {

std::vector<std::string> makeInputs(size_t count) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> whole(0, 99999), frac(0, 99999999);
    std::vector<std::string> out;
    for (size_t i = 0; i < count; ++i)
        out.push_back(std::to_string(whole(rng)) + "." + std::to_string(frac(rng) + 1));
    return out;
}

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

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = 20;
    const std::vector<std::string> inputs = makeInputs(20000);

    size_t total = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r) {
        BigFloat acc;
        for (size_t i = 0; i + 1 < inputs.size(); ++i) {
            const BigFloat a = BigFloat::parse(inputs[i]), b = BigFloat::parse(inputs[i + 1]);
            acc = acc + a * b - b;
            total += (a / b).toString().size();
        }
        total += acc.toString().size();
    }
    const double oursMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    QProcess node;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("NODE_PATH", QStringLiteral(ZT_NPM_DIR) + "/node_modules");
    node.setProcessEnvironment(env);
    node.start("node", {"-e", nodeScript, QString::number(rounds)});
    std::string joined;
    for (const auto& s : inputs) joined += s + "\n";
    node.write(joined.c_str());
    node.closeWriteChannel();
    node.waitForFinished(600000);
    const QStringList reply = QString::fromUtf8(node.readAllStandardOutput()).trimmed().split(' ');
    if (reply.size() != 2) {
        std::fprintf(stderr, "node failed: %s\n", node.readAllStandardError().constData());
        return 1;
    }
    const double nodeMs = reply[0].toDouble();
    std::printf("BigFloat: %.1f ms, big.js: %.1f ms (checksums %zu / %s)\n", oursMs, nodeMs, total,
                qPrintable(reply[1]));
    std::printf("speed ratio (big.js time / BigFloat time): %.2f\n", nodeMs / oursMs);
    return 0;
}
