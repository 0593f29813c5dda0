#pragma once
#include <QString>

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

// Two decimals, ties away from zero, as text ("#0.00").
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
// Money as whole cents, for sums and comparisons that must be exact: a stored
// amount to the nearest cent (NaN and infinities give 0), and back.
qint64 ToCents(double amount);
inline double FromCents(qint64 cents)
{
    return double(cents) / 100.0;
}
} // namespace Rounding

namespace Rounding {
// Rounding to `decimals` places by division, the rounding of line totals and
// of the sums of wages: x is taken as a double; f is the double nearest to
// 10^-decimals (slightly above one hundredth or one tenth); the quotient x / f
// in extended precision goes to the nearest whole number, an exact half to
// the even one; the result is that number times f, as a double. So 0.135
// gives 0.14 while 0.125, 0.375 and 0.875 give 0.12, 0.37 and 0.87, and to
// one decimal 12.35 and 12.25 give 12.3 and 12.2.
double DivRound(long double x, int decimals);
} // namespace Rounding
