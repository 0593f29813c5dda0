#include "core/Rounding.h"

#include <cmath>
#include <limits>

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
    return std::llround(amount * 100.0);
}

double Rounding::DivRound(long double x, int decimals)
{
    const double value = double(x);
    if (!std::isfinite(value)) return value;
    decimals = qBound(0, decimals, 15);
    // The double nearest to 10^-decimals, as a correctly rounded literal gives it.
    const double f = QStringLiteral("1e-%1").arg(decimals).toDouble();
    const long double whole = std::nearbyintl(static_cast<long double>(value) / static_cast<long double>(f));
    return double(whole * static_cast<long double>(f)) + 0.0; // never -0
}
