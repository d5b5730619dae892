#pragma once

#include <QString>

#include <nlohmann/json.hpp>  // holds a JSON value by value

#include "core/json/Json.h"

namespace zt {

// The outcome of one evaluation in either script runtime.
struct JsEvaluationResult {
    // The result's text form, or the error text; empty when there is nothing to report.
    QString text;
    // The raw result as host values (decoded JSON), or the error object; null for none.
    Json value;
    bool isError = false;
    // Line of a script error; 0 when the error's stack names none or there is no error.
    int line = 0;
    // The script error's message and stack (in-process runtime only).
    QString message;
    // The class of the error the script threw ("TypeError", a library's error class); empty
    // when unknown (Node.js runtime only).
    QString errorClass;
    // The script was ended by a limit of the in-process runtime (run time or memory), not by
    // an error of its own.
    bool limitExceeded = false;

    static JsEvaluationResult failure(const QString& text) {
        JsEvaluationResult r;
        r.text = text;
        r.value = text.toStdString();
        r.isError = true;
        return r;
    }
};

// The line of a script error from its stack text: the last whole number among the words
// (runs of letters, digits and underscores) after the last "at "; 0 when there is none.
int errorLineFromStack(const QString& stack);

}  // namespace zt
