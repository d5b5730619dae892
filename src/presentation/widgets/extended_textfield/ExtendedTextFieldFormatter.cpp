/*
 * Implements the text-field formatters: a character filter built from a regular-expression class,
 * a plain formatter that accepts every text, a non-empty check, whole and real number formatters
 * with bounds and a step size, and the rewriting of exponent-form number text into plain decimals.
 * Each number formatter pairs a filter, which limits typed characters to digits (plus a point for
 * reals, and a minus sign only when the lower bound is negative), with a validate step that parses
 * the whole text and returns a message. Text set by code goes through plainDecimalText first, so
 * the filters, which drop 'e', cannot turn "1e-7" into "17".
 */
#include "presentation/widgets/extended_textfield/ExtendedTextFieldFormatter.h"

#include "core/math/Big.h"
#include "core/math/BigFloat.h"
#include "core/math/NumberText.h"

#include <charconv>
#include <cmath>

namespace zt {

namespace {

// Builds a regex character class from the base ranges and adds a literal minus at its end only
// when a lower bound exists and is negative: base "0-9" with min -5 gives "[0-9-]", and with no
// min or min 0 gives "[0-9]". The class does not fix where the minus may stand; validation handles
// that.
QString numericClass(const QString& base, const auto& min) {
    return QStringLiteral("[") + base + (min && *min < 0 ? QStringLiteral("-") : QString()) + QStringLiteral("]");
}

}  // namespace

// ---- input filter

FilteringTextInputFormatter::FilteringTextInputFormatter(const QString& characterClass)
    : pattern_(characterClass), expression_(QRegularExpression::anchoredPattern(characterClass)) {}

// The pattern is anchored, so the one-character string must match the class as a whole: "[0-9]"
// allows '7' and rejects 'a'.
bool FilteringTextInputFormatter::allows(QChar character) const {
    return expression_.match(QString(character)).hasMatch();
}

// Serves callers that have no cursor; the local cursor at 0 is simply discarded.
QString FilteringTextInputFormatter::apply(const QString& text) const {
    int cursor = 0;
    return apply(text, cursor);
}

QString FilteringTextInputFormatter::apply(const QString& text, int& cursor) const {
    QString kept;
    kept.reserve(text.size());
    int newCursor = cursor;
    // Each dropped character before the cursor moves the cursor back by one. For example, "1a2b3"
    // with the cursor at 3 (after "1a2") gives "123" with the cursor at 2, still after the '2'.
    // Characters dropped at or after the cursor leave it in place.
    for (int i = 0; i < text.size(); ++i) {
        if (allows(text[i])) kept.append(text[i]);
        else if (i < cursor) --newCursor;
    }
    cursor = std::max(0, newCursor);
    return kept;
}

// ---- plain formatter

std::optional<QString> ExtendedTextFieldFormatter::validate(const QString&) const { return std::nullopt; }

std::optional<std::vector<FilteringTextInputFormatter>> ExtendedTextFieldFormatter::inputFormatters() const {
    return std::nullopt;
}

// Created on the first call and shared by every later caller, so all fields without a formatter
// hold this one instance.
std::shared_ptr<const ExtendedTextFieldFormatter> ExtendedTextFieldFormatter::plain() {
    static const auto shared = std::make_shared<const ExtendedTextFieldFormatter>();
    return shared;
}

std::optional<QString> ExtendedTextFieldFormatterMandatory::validate(const QString& text) const {
    // Spaces alone count as empty, so "   " gets the please-enter message.
    if (text.trimmed().isEmpty()) return QString::fromLatin1(TextFieldMessages::pleaseEnterAValue);
    return std::nullopt;
}

// ---- whole numbers

std::optional<std::int64_t> ExtendedTextFieldFormatterInt::parse(const QString& text) {
    const QByteArray latin = text.toLatin1();
    std::string_view digits(latin.constData(), static_cast<size_t>(latin.size()));
    // One leading '+' is removed because from_chars accepts only '-'. A bare "+" or a second '+'
    // ("++5") is then rejected by the next check.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '+') return std::nullopt;
    std::int64_t value = 0;
    // Base 10 with no trimming: the whole text must be consumed, so " 42" and "4 2" fail. A value
    // outside the 64-bit range makes from_chars report an error, which gives none.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 10);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

std::optional<QString> ExtendedTextFieldFormatterInt::validate(const QString& text) const {
    const std::optional<std::int64_t> value = parse(text);
    // Checks run in order: unparsable text, then below min, then above max, each returning at
    // once.
    if (!value) return QString::fromLatin1(TextFieldMessages::invalidNumericValue);
    if (min && *value < *min) return QString::fromLatin1(TextFieldMessages::valueTooSmall);
    if (max && *value > *max) return QString::fromLatin1(TextFieldMessages::valueTooBig);
    return std::nullopt;
}

std::optional<std::vector<FilteringTextInputFormatter>> ExtendedTextFieldFormatterInt::inputFormatters() const {
    return std::vector{FilteringTextInputFormatter(numericClass(QStringLiteral("0-9"), min))};
}

QString ExtendedTextFieldFormatterInt::prepareCodeText(const QString& text) const { return plainDecimalText(text); }

// ---- real numbers

std::optional<double> ExtendedTextFieldFormatterDouble::parse(const QString& text) {
    // Unlike the whole-number parse, spaces at both ends are trimmed first.
    const QByteArray latin = text.trimmed().toLatin1();
    std::string_view number(latin.constData(), static_cast<size_t>(latin.size()));
    if (!number.empty() && number.front() == '+') number.remove_prefix(1);
    if (number.empty() || number.front() == '+') return std::nullopt;
    // Only digits, one point, a sign and an exponent: no "inf", "nan" or hexadecimal forms.
    for (char c : number)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E')
            return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars reports a value beyond the double range, such as "1e400", as an error. isfinite
    // guards the result as well.
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

bool ExtendedTextFieldFormatterDouble::isMultipleOf(double value, double factor, double tolerance) {
    if (factor == 0) throw std::invalid_argument(TextFieldMessages::factorCannotBeZero);
    // Dividing in BigFloat on the exact values of both doubles means 0.3 with a factor of 0.1
    // gives a quotient only a tiny distance from 3, well inside the 1e-10 tolerance.
    const BigFloat quotient = BigFloat::num(value) / BigFloat::num(factor);
    const BigFloat nearest = quotient.roundToDouble();
    return (quotient - nearest).abs() <= BigFloat::num(tolerance);
}

bool ExtendedTextFieldFormatterDouble::verifyStepSize(double value) const {
    if (!stepSize) return true;
    return isMultipleOf(value, *stepSize, tolerance);
}

std::optional<QString> ExtendedTextFieldFormatterDouble::validate(const QString& text) const {
    const std::optional<double> value = parse(text);
    if (!value) return QString::fromLatin1(TextFieldMessages::invalidNumericValue);
    // Later bound checks overwrite earlier ones, so above max replaces below min. A failed step
    // check returns before either message is used: with min 0 and step 0.5, "-0.7" reports the
    // multiple message.
    std::optional<QString> message;
    if (min && *value < *min) message = QString::fromLatin1(TextFieldMessages::valueTooSmall);
    if (max && *value > *max) message = QString::fromLatin1(TextFieldMessages::valueTooBig);
    // A step size of zero throws from isMultipleOf here instead of returning a message.
    if (!verifyStepSize(*value))
        return QString::fromLatin1(TextFieldMessages::mustBeAMultipleOf) +
               QString::fromStdString(NumberText::real(*stepSize));
    return message;
}

std::optional<std::vector<FilteringTextInputFormatter>> ExtendedTextFieldFormatterDouble::inputFormatters() const {
    return std::vector{FilteringTextInputFormatter(numericClass(QStringLiteral("0-9."), min))};
}

QString ExtendedTextFieldFormatterDouble::prepareCodeText(const QString& text) const { return plainDecimalText(text); }

// ---- exponent form

QString plainDecimalText(const QString& text) {
    // Texts without an 'e' pass through untouched, including ordinary decimals and texts that are
    // not numbers.
    if (!text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('E'))) return text;
    Big number;
    try {
        number = Big(text.trimmed().toStdString());
    } catch (const BigError&) {
        // Text that Big cannot parse comes back as given, untrimmed, and is left to the filters
        // and validation.
        return text;
    }
    if (number.isZero()) return QStringLiteral("0");
    // Every double lies within 10^±maxPlainExponent: the plain form stays short, whatever the
    // exponent typed. Smaller numbers are zero to the fields; larger ones keep their form.
    const std::int64_t exponent = number.exponent();
    if (exponent < -maxPlainExponent) return QStringLiteral("0");
    if (exponent > maxPlainExponent) return text;
    std::string digits;
    for (char d : number.digits()) digits.push_back(static_cast<char>('0' + d));
    // The first digit stands at 10^exponent.
    std::string plain;
    // Worked cases: "1.5e-7" has digits 15 and exponent -7, giving "0." plus six zeros plus "15",
    // which is "0.00000015". "1.25e1" has exponent 1, so two whole digits give "12.5". "3e2" has
    // one digit for three whole places and is padded to "300".
    if (exponent < 0) {
        plain = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else {
        const auto whole = static_cast<size_t>(exponent + 1);
        if (digits.size() <= whole) plain = digits + std::string(whole - digits.size(), '0');
        else plain = digits.substr(0, whole) + "." + digits.substr(whole);
    }
    // The sign goes in front of the magnitude digits; zero and tiny values returned "0" earlier,
    // so "-0" cannot arise.
    return QString::fromStdString((number.sign() < 0 ? "-" : "") + plain);
}

}  // namespace zt
