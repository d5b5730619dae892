#pragma once

#include <string>

namespace zt {

// Number texts in the forms ECMAScript gives them; every user and JSON text of a double goes
// through here.
namespace NumberText {

// Shortest text that reads back as the same double, as String(x) in ECMAScript:
// 100, 0.1, 1e+21, 1e-7, "NaN", "Infinity", "-Infinity"; negative zero gives "0".
std::string shortest(double value);

// The decimal digits (no leading or trailing zeros) and the position of the decimal point of
// the shortest round-trip form of a finite, non-zero |value|: value = 0.d1d2... × 10^point.
void shortestDigits(double value, std::string& digits, int& point);

}  // namespace NumberText

}  // namespace zt
