#pragma once
#include <QString>
#include <QVariant>
#include <optional>

// The one home of the program's rounding rules. Amounts are doubles; every
// rule first reads the value as the decimal it was meant to be (15
// significant digits), so 1.45, stored as 1.4499..., rounds as 1.45.
namespace Rounding {
enum class Tie { HalfEven, HalfAwayFromZero };

// `value` rounded to `decimals` places (0..15) as plain decimal text with
// exactly that many decimals, "-" only for a non-zero result: "2.68", "0", "-3.10".
QString DecimalText(double value, int decimals, Tie tie);

// Jet's ROUND(x, n): ties go to the even digit (2.5 -> 2, 3.5 -> 4, 0.125 -> 0.12).
double JetRound(double value, int decimals = 0);

// Two decimals, ties away from zero, as text: the text ShownText gives a
// number with MoneyFormat, without reading the format each time.
QString Text2(double value);
} // namespace Rounding

namespace Rounding {
// Half up to a whole number, the way totals are rounded: the integer part
// (toward zero) plus 1 when the fraction, with the value read at 15
// significant digits, is 0.45 or more (one decimal reads "0.5") or above 0.5.
// So 2.45, 1.45 and 8.45 give 3, 2 and 9, 2.449 gives 2, and a negative
// number never leaves its integer part
// (-2.5 and -2.7 give -2). NaN gives 0; values beyond 64 bits saturate.
qint64 RoundHalfUp(double value);
} // namespace Rounding

namespace Rounding {
// Money as whole cents, for sums and comparisons that must be exact: the
// amount read as the decimal it was meant to be (15 significant digits), to
// the nearest cent with halves away from zero (1.005 gives 101, -2.675 gives
// -268); NaN and infinities give 0. And back.
qint64 ToCents(double amount);
// The cents of a typed amount: the text (blanks trimmed) read as a number,
// then as above; an empty text or one that is no number gives 0.
qint64 ToCents(const QString &text);
inline double FromCents(qint64 cents)
{
    return double(cents) / 100.0;
}
// An amount to the cent (as ToCents, back as a double).
inline double ToCent(double amount)
{
    return FromCents(ToCents(amount));
}
// A typed amount as it is stored: the text (blanks trimmed) read as a
// number and rounded to the cent as ToCents does. None when the text is no
// number, not finite, or outside [min, max]; the bounds are compared on the
// value itself, so "1e17" and "1e308" are refused however far they lie. An
// empty text is no number: the caller says what it means.
std::optional<double> TypedAmount(const QString &text, double min, double max);
} // namespace Rounding

namespace Rounding {
// Amounts to one or two decimals the way the cashier rounds line totals and
// the change: `value` divided by the double nearest 10^-decimals, the quotient
// taken with a 64-bit mantissa and rounded to the nearest whole number (an
// exact half to the even one), times that double again. So a decimal half
// goes the way its binary value lies: 0.135 gives 0.14, 12.35 to one decimal
// 12.3; a binary half goes down: 0.125 gives 0.12, 12.25 to one decimal 12.2.
// `decimals` is 1 or 2 (0 to 4 work the same way); NaN and infinities are
// returned as they are.
double RoundByDivision(double value, int decimals);

// A line total under the shop's rounding setting SY_SSWR, the one rule for a
// total the cashier computes and one typed into the line: "0" (the default)
// two decimals by division, "1" RoundHalfUp to a whole number, "2" one
// decimal by division, "3" the nearest whole number written as text (halves
// away from zero). Nothing for any other setting. So 2.675 gives 2.67 under
// "0", 3 under "1" and "3", 2.7 under "2".
std::optional<double> LineTotal(double value, const QString &roundingMode);

// The plain text of a number in messages and spoken sentences: at most 15
// significant digits, never an exponent, no trailing zeros and no point
// after a whole number: 370, 12.5, -0.05; 0.1 + 0.2 reads 0.3.
QString PlainText(double value);

// The format of money wherever it is shown or printed: two decimals, a
// half cent away from zero on the amount read at 15 significant digits, so
// a stored 2.675 (2.67499999... in binary) is "2.68" in a grid, its footer,
// an export, a print and on a ticket alike.
inline const QString MoneyFormat = QStringLiteral("#0.00");

// The one way a stored value becomes text on screen, on paper, in text
// exports, tickets and tool output. With a number `format` ("#0.00", "0",
// "#,##0.00") a number is written by it, as FORMAT writes it: every number
// format rounds a half away from zero, as MoneyFormat does. Otherwise a
// floating-point value reads as PlainText gives it, so a stored
// 219.60000000000002 shows "219.6" and 1e15 "1000000000000000"; a whole
// number shows its digits, a text stands as it is, a null value is empty.
QString ShownText(const QVariant &value, const QString &format = {});

// The text a stored number is edited as: empty for a null value, else the
// value read as a number in PlainText (a stored text "12.50" edits as 12.5).
QString NumberEditText(const QVariant &value);
} // namespace Rounding
