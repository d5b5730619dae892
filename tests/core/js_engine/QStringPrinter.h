#pragma once

// Readable QString values in test failure messages: the tests' shared printers.
#include "support/QtPrinters.h"
