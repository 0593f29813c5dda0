#include "core/Rounding.h"

#include <cmath>
#include <limits>

// The division rule needs the x87 extended format (64-bit mantissa); with a
// narrower long double the quotient of a decimal half would round otherwise.
static_assert(std::numeric_limits<long double>::digits == 64, "long double must carry a 64-bit mantissa");

QString Rounding::DecimalText(double value, int decimals, Tie tie)
{
    decimals = qBound(0, decimals, 15);
    if (!std::isfinite(value)) return QString::number(value);

    // 15 significant digits: "d.dddddddddddddde+XX".
    const QString sci = QString::number(std::fabs(value), 'e', 14);
    const qsizetype ePos = sci.indexOf(QLatin1Char('e'));
    QString digits = sci.left(ePos).remove(QLatin1Char('.'));
    const int exponent = sci.mid(ePos + 1).toInt();

    // Place the digits so that `intDigits` of them stand before the point.
    int intDigits = exponent + 1;
    if (intDigits <= 0) {
        digits.prepend(QString(1 - intDigits, QLatin1Char('0')));
        intDigits = 1;
    }
    const int keep = intDigits + decimals;
    if (digits.size() < keep + 1) digits.append(QString(keep + 1 - digits.size(), QLatin1Char('0')));

    QString kept = digits.left(keep);
    const QString rest = digits.mid(keep);
    bool up = false;
    if (rest[0] > QLatin1Char('5')) {
        up = true;
    } else if (rest[0] == QLatin1Char('5')) {
        const bool exactTie = rest.mid(1).count(QLatin1Char('0')) == rest.size() - 1;
        if (!exactTie || tie == Tie::HalfAwayFromZero) up = true;
        else up = (kept.back().unicode() - '0') % 2 == 1;
    }
    if (up) {
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (kept[i] == QLatin1Char('9')) {
                kept[i] = QLatin1Char('0');
            } else {
                kept[i] = QChar(kept[i].unicode() + 1);
                break;
            }
        }
        if (i < 0) {
            kept.prepend(QLatin1Char('1'));
            ++intDigits;
        }
    }

    QString intPart = kept.left(intDigits);
    while (intPart.size() > 1 && intPart[0] == QLatin1Char('0')) intPart.remove(0, 1);
    QString out = intPart;
    if (decimals > 0) out += QLatin1Char('.') + kept.mid(intDigits);
    const bool zero = kept.count(QLatin1Char('0')) == kept.size();
    if (value < 0 && !zero) out.prepend(QLatin1Char('-'));
    return out;
}

double Rounding::JetRound(double value, int decimals)
{
    return DecimalText(value, decimals, Tie::HalfEven).toDouble();
}

QString Rounding::Text2(double value)
{
    return DecimalText(value, 2, Tie::HalfAwayFromZero);
}

qint64 Rounding::RoundHalfUp(double value)
{
    if (std::isnan(value)) return 0;
    constexpr double Limit = 9223372036854775808.0; // 2^63
    if (value >= Limit) return std::numeric_limits<qint64>::max();
    if (value < -Limit) return std::numeric_limits<qint64>::min();

    // Below 10^13 the 15 significant digits hold at least two decimals: read
    // the value as that decimal (8.45, stored as 8.4499999999999993, is 8.45)
    // and round up when its fraction is 0.45 or more. Reading only the
    // fraction at 15 digits would keep the binary error of larger values.
    if (std::fabs(value) < 1e13) {
        const QString text = DecimalText(value, 15, Tie::HalfAwayFromZero); // all 15 digits, nothing rounded
        const qsizetype point = text.indexOf(QLatin1Char('.'));
        const qint64 whole = text.left(point).toLongLong();
        const bool up = !text.startsWith(QLatin1Char('-')) && text.mid(point + 1, 2).toInt() >= 45;
        return whole + (up ? 1 : 0);
    }
    const double whole = std::trunc(value);
    const double fraction = value - whole; // exact; negative for negative values
    const bool up = fraction > 0.5 || DecimalText(fraction, 1, Tie::HalfAwayFromZero) == QLatin1String("0.5");
    return static_cast<qint64>(whole) + (up ? 1 : 0);
}

qint64 Rounding::ToCents(double amount)
{
    if (!std::isfinite(amount)) return 0;
    QString text = DecimalText(amount, 2, Tie::HalfAwayFromZero);
    return text.remove(QLatin1Char('.')).toLongLong();
}

qint64 Rounding::ToCents(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? ToCents(value) : 0;
}

std::optional<double> Rounding::TypedAmount(const QString &text, double min, double max)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < min || value > max) return std::nullopt;
    return ToCent(value);
}

double Rounding::RoundByDivision(double value, int decimals)
{
    if (!std::isfinite(value)) return value;
    decimals = qBound(0, decimals, 4);
    static const double Factors[] = {1.0, 0.1, 0.01, 0.001, 0.0001};
    const long double f = Factors[decimals]; // the double nearest 10^-decimals, widened exactly
    const long double quotient = static_cast<long double>(value) / f;
    // Nearest whole number, an exact half to the even one, whatever the
    // floating-point environment says.
    long double whole = std::floor(quotient);
    const long double rest = quotient - whole;
    if (rest > 0.5L || (rest == 0.5L && std::fmod(whole, 2.0L) != 0)) whole += 1;
    return static_cast<double>(whole * f);
}

QString Rounding::PlainText(double value)
{
    if (!std::isfinite(value)) return QString::number(value);
    if (value == 0) return QStringLiteral("0");
    // 15 significant digits, correctly rounded: "d.dddddddddddddde+XX".
    const QString sci = QString::number(std::fabs(value), 'e', 14);
    const qsizetype ePos = sci.indexOf(QLatin1Char('e'));
    QString digits = sci.left(ePos).remove(QLatin1Char('.'));
    const int exponent = sci.mid(ePos + 1).toInt();
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0'))) digits.chop(1);

    QString out;
    if (exponent < 0) {
        out = QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
    } else if (digits.size() <= exponent + 1) {
        out = digits + QString(exponent + 1 - digits.size(), QLatin1Char('0'));
    } else {
        out = digits.left(exponent + 1) + QLatin1Char('.') + digits.mid(exponent + 1);
    }
    if (value < 0) out.prepend(QLatin1Char('-'));
    return out;
}
