#pragma once

#include <string>

namespace zt {

// Number texts in the forms ECMAScript gives them; every user and JSON text of a double goes
// through here.
namespace NumberText {

// Shortest text that reads back as the same double, as String(x) in ECMAScript:
// 100, 0.1, 1e+21, 1e-7, "NaN", "Infinity", "-Infinity"; negative zero gives "0".
std::string shortest(double value);

// As shortest, but a whole number keeps a fraction, as reals are written: 14.0, 0.0, -3.0;
// exponential and non-finite texts are left as they are (1e+21, NaN).
std::string real(double value);

// As Number.prototype.toFixed(digits) in ECMAScript: the exact value of the double rounded to
// `digits` decimals, an exact half away from zero (1000.125 gives 1000.13, 1.005 gives 1.00
// since that double lies below the half); |value| >= 1e21 gives shortest(value).
// Raises std::out_of_range for digits outside 0..100.
std::string toFixed(double value, int digits);

// As Number.prototype.toPrecision(precision): `precision` significant digits, an exact half
// away from zero, exponential form when the exponent is below -6 or not below the precision
// (2.50000e+6). Raises std::out_of_range for precision outside 1..100.
std::string toPrecision(double value, int precision);

// The decimal digits (no leading or trailing zeros) and the position of the decimal point of
// the shortest round-trip form of a finite, non-zero |value|: value = 0.d1d2... × 10^point.
void shortestDigits(double value, std::string& digits, int& point);

}  // namespace NumberText

}  // namespace zt
