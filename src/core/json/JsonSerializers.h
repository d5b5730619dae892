#pragma once

#include <QDateTime>
#include <QString>

#include "core/json/Json.h"
#include "core/math/BigFloat.h"

// The conversions of text, date-times and decimals are declared with the type (core/json/Json.h);
// this header brings the types themselves.
