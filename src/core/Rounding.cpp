#include "core/Rounding.h"

#include "core/JetFunctions.h"
#include "core/StoredForms.h"

#include <QByteArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

// The division rule needs the x87 extended format (64-bit mantissa); with a
// narrower long double the quotient of a decimal half would round otherwise.
static_assert(std::numeric_limits<long double>::digits == 64, "long double must carry a 64-bit mantissa");

namespace {
// The 15 significant digits of |value| (the exact binary value rounded to 15
// digits, a tie away from zero, as QString::number(v, 'e', 14) gives them)
// and the decimal exponent of the first. Read from 18 correctly rounded
// digits, which decide the 15 unless they end in exactly "500": only then is
// the exact value asked for.
void significant15(double a, char digits[15], int *exponent)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 17);
    // "d.ddddddddddddddddde[+-]XX"
    const char *e = std::find(buf, r.ptr, 'e');
    int exp = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, exp);
    char all[18];
    all[0] = buf[0];
    std::memcpy(all + 1, buf + 2, 17);
    const bool ambiguous = all[15] == '5' && all[16] == '0' && all[17] == '0';
    if (ambiguous) {
        const QByteArray sci = QString::number(a, 'e', 14).toLatin1();
        const qsizetype ePos = sci.indexOf('e');
        digits[0] = sci[0];
        std::memcpy(digits + 1, sci.constData() + 2, 14);
        *exponent = sci.mid(ePos + 1).toInt();
        return;
    }
    std::memcpy(digits, all, 15);
    if (all[15] >= '5') {
        int i = 14;
        for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            digits[0] = '1'; // 9.99..9 -> 1.00..0, one place up
            ++exp;
        }
    }
    *exponent = exp;
}

// DecimalText into a buffer (at least 340 + 20 bytes for any double); returns
// the length.
int decimalChars(double value, int decimals, Rounding::Tie tie, char *out)
{
    char sig[15];
    int exponent = 0;
    significant15(std::fabs(value), sig, &exponent);

    // The digits with `intDigits` of them before the point.
    char digits[400];
    int n = 0;
    int intDigits = exponent + 1;
    if (intDigits <= 0) {
        for (int i = 0; i < 1 - intDigits; ++i) digits[n++] = '0';
        intDigits = 1;
    }
    std::memcpy(digits + n, sig, 15);
    n += 15;
    const int keep = intDigits + decimals;
    while (n < keep + 1) digits[n++] = '0';

    bool up = false;
    const char first = digits[keep];
    if (first > '5') {
        up = true;
    } else if (first == '5') {
        bool exactTie = true;
        for (int i = keep + 1; i < n; ++i)
            if (digits[i] != '0') exactTie = false;
        if (!exactTie || tie == Rounding::Tie::HalfAwayFromZero) up = true;
        else up = (digits[keep - 1] - '0') % 2 == 1;
    }
    char kept[400];
    int k = 0;
    kept[k++] = '0'; // room for a carry
    std::memcpy(kept + 1, digits, size_t(keep));
    k += keep;
    int start = 1;
    if (up) {
        int i = k - 1;
        for (; i >= 1 && kept[i] == '9'; --i) kept[i] = '0';
        if (i >= 1) {
            ++kept[i];
        } else {
            kept[0] = '1';
            start = 0;
            ++intDigits;
        }
    }
    const char *body = kept + start;
    const int bodyLen = k - start;
    bool zero = true;
    for (int i = 0; i < bodyLen; ++i)
        if (body[i] != '0') zero = false;
    int skip = 0;
    while (skip < intDigits - 1 && body[skip] == '0') ++skip;
    int o = 0;
    if (value < 0 && !zero) out[o++] = '-';
    std::memcpy(out + o, body + skip, size_t(intDigits - skip));
    o += intDigits - skip;
    if (decimals > 0) {
        out[o++] = '.';
        std::memcpy(out + o, body + intDigits, size_t(decimals));
        o += decimals;
    }
    return o;
}
} // namespace

QString Rounding::DecimalText(double value, int decimals, Tie tie)
{
    decimals = qBound(0, decimals, 15);
    if (!std::isfinite(value)) return QString::number(value);
    char out[420];
    return QString::fromLatin1(out, decimalChars(value, decimals, tie, out));
}

int StoredForms::DecimalChars(double value, int decimals, Rounding::Tie tie, char *out)
{
    decimals = qBound(0, decimals, 15);
    if (!std::isfinite(value)) {
        const QByteArray text = QString::number(value).toLatin1();
        std::memcpy(out, text.constData(), size_t(text.size()));
        return int(text.size());
    }
    return decimalChars(value, decimals, tie, out);
}

double Rounding::JetRound(double value, int decimals)
{
    if (!std::isfinite(value)) return value;
    // A value with no more decimals than asked (most stored amounts) is its
    // own rounding: it is the nearest double to a decimal of at most 15
    // significant digits, which its 15 digits read back as.
    decimals = qBound(0, decimals, 15);
    if (value != 0 && std::fabs(value) < 1e13) {
        static constexpr double Powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const double scale = Powers[decimals];
        const double whole = std::nearbyint(value * scale);
        if (std::fabs(whole) < 1e15 && whole / scale == value) return value;
    }
    char out[420];
    const int n = StoredForms::DecimalChars(value, decimals, Tie::HalfEven, out);
    double result = 0;
    std::from_chars(out, out + n, result);
    return result;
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

std::optional<double> Rounding::LineTotal(double value, const QString &roundingMode)
{
    if (roundingMode == QLatin1String("0")) return RoundByDivision(value, 2);
    if (roundingMode == QLatin1String("1")) return double(RoundHalfUp(value));
    if (roundingMode == QLatin1String("2")) return RoundByDivision(value, 1);
    if (roundingMode == QLatin1String("3")) return DecimalText(value, 0, Tie::HalfAwayFromZero).toDouble();
    return std::nullopt;
}

QString Rounding::PlainText(double value)
{
    char out[420];
    return QString::fromLatin1(out, StoredForms::PlainChars(value, out));
}

int StoredForms::PlainChars(double value, char *out)
{
    if (!std::isfinite(value)) {
        const QByteArray text = QString::number(value).toLatin1();
        std::memcpy(out, text.constData(), size_t(text.size()));
        return int(text.size());
    }
    if (value == 0) {
        out[0] = '0';
        return 1;
    }
    int n = 0;
    if (value < 0) out[n++] = '-';
    const double a = std::fabs(value);
    // An amount to the cent (most stored values) is the decimal of its cents:
    // a decimal of at most 15 significant digits reads back from its nearest
    // double at 15 digits as itself.
    if (a < 1e13) {
        const double cents = std::nearbyint(a * 100);
        if (cents / 100 == a) {
            const auto c = quint64(cents);
            n = int(std::to_chars(out + n, out + 20 + n, c / 100).ptr - out);
            const int fraction = int(c % 100);
            if (fraction) {
                out[n++] = '.';
                out[n++] = char('0' + fraction / 10);
                if (fraction % 10) out[n++] = char('0' + fraction % 10);
            }
            return n;
        }
    }
    // 15 significant digits, correctly rounded, trailing zeros dropped.
    char digits[15];
    int exponent = 0;
    significant15(a, digits, &exponent);
    int count = 15;
    while (count > 1 && digits[count - 1] == '0') --count;
    if (exponent < 0) {
        out[n++] = '0';
        out[n++] = '.';
        for (int i = 0; i < -exponent - 1; ++i) out[n++] = '0';
        std::memcpy(out + n, digits, size_t(count));
        n += count;
    } else if (count <= exponent + 1) {
        std::memcpy(out + n, digits, size_t(count));
        n += count;
        for (int i = count; i < exponent + 1; ++i) out[n++] = '0';
    } else {
        std::memcpy(out + n, digits, size_t(exponent + 1));
        n += exponent + 1;
        out[n++] = '.';
        std::memcpy(out + n, digits + exponent + 1, size_t(count - exponent - 1));
        n += count - exponent - 1;
    }
    return n;
}

QString Rounding::ShownText(const QVariant &value, const QString &format)
{
    if (!value.isValid() || value.isNull()) return {};
    if (!format.isEmpty()) return Jet::Format(value, format).toString();
    switch (value.typeId()) {
    case QMetaType::Double:
        return PlainText(value.toDouble());
    case QMetaType::Float:
        // A float's own digits (about 7), not those of its widened double.
        return PlainText(QString::number(value.toFloat(), 'g', 7).toDouble());
    default:
        return value.toString();
    }
}

QString Rounding::NumberEditText(const QVariant &value)
{
    return value.isNull() ? QString() : PlainText(value.toDouble());
}
