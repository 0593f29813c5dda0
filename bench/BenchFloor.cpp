/*
 * Rewrites SQL text and compares query results by their totals. ToBuiltins numbers the parameter
 * marks, then translate walks the text, has arguments cut each known call apart, translates the
 * pieces recursively and asks builtin for the replacement. All the scanners jump over quoted text
 * with skipQuoted, so a mark, comma or function name inside quotes is not taken for SQL. The
 * checking side is separate: CellNumber decides which cells count, Totals gathers them by column,
 * and SameTotals compares two gatherings.
 */
#include "BenchFloor.h"

#include <sqlite3.h>

#include <cmath>

namespace BenchFloor {

namespace {
bool identChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The end (one past) of the quoted text that starts at `i`.
qsizetype skipQuoted(const QString &s, qsizetype i)
{
    const QChar q = s[i];
    for (++i; i < s.size(); ++i) {
        if (s[i] == q) {
            // A doubled quote stands for one quote character inside the text, so 'it''s' is
            // skipped as one piece.
            if (i + 1 < s.size() && s[i + 1] == q) {
                ++i;
                continue;
            }
            return i + 1;
        }
    }
    // Without a closing quote this is the size of the text, which ends the callers' loops.
    return i;
}

// "?" outside quotes becomes "?n", counted from 1.
QString numberMarks(const QString &sql)
{
    QString out;
    int n = 0;
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = skipQuoted(sql, i);
            out += sql.mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('?') + QString::number(++n);
            ++i;
            while (i < sql.size() && sql[i].isDigit()) out += sql[i++]; // already numbered
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// The arguments of the call whose "(" is at `open`, split at the commas of
// its own level; *end is one past its ")".
QStringList arguments(const QString &s, qsizetype open, qsizetype *end)
{
    QStringList args;
    int depth = 0;
    qsizetype from = open + 1;
    // Starts on the opening bracket itself, so depth is 1 within the call and the bracket that
    // brings it back to 0 is the call's own.
    for (qsizetype i = open; i < s.size();) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = skipQuoted(s, i);
            continue;
        }
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (--depth == 0) {
                const QString last = s.mid(from, i - from).trimmed();
                // Empty brackets give no arguments, which NOW() relies on; after a comma an empty
                // last argument is kept, so "(a,)" gives two.
                if (!last.isEmpty() || !args.isEmpty()) args << last;
                *end = i + 1;
                return args;
            }
        } else if (c == QLatin1Char(',') && depth == 1) {
            args << s.mid(from, i - from).trimmed();
            from = i + 1;
        }
        ++i;
    }
    *end = s.size();
    return args;
}

// The inside of a quoted argument in lower case, so 'yyyy-MM-dd' and 'YYYY-MM-DD' match the same
// pattern. Anything else, such as a column or a parameter mark, gives an empty text that matches
// no pattern or unit.
QString literal(const QString &arg)
{
    if (arg.size() >= 2 && arg.startsWith(QLatin1Char('\'')) && arg.endsWith(QLatin1Char('\'')))
        return arg.mid(1, arg.size() - 2).toLower();
    return {};
}

QString translate(const QString &s, const QString &now);

// The built-in form of one call, or an empty text to leave it as it is.
QString builtin(const QString &name, const QStringList &a, const QString &now)
{
    const QString fn = name.toUpper();
    // Positions count from 1 in the stored date text: in "2024-03-15 10:20:00", sub(e, 6, 5) takes
    // "03-15".
    auto sub = [](const QString &e, int from, int length) {
        return QStringLiteral("substr(%1,%2,%3)").arg(e).arg(from).arg(length);
    };
    // The time becomes a constant in the statement, so every row sees the same moment.
    if (fn == QLatin1String("NOW") && a.isEmpty()) return QLatin1Char('\'') + now + QLatin1Char('\'');
    if (fn == QLatin1String("ROUND") && (a.size() == 1 || a.size() == 2))
        return QStringLiteral("round(") + a.join(QLatin1Char(',')) + QLatin1Char(')');
    if (fn == QLatin1String("MID") && (a.size() == 2 || a.size() == 3))
        return QStringLiteral("substr(") + a.join(QLatin1Char(',')) + QLatin1Char(')');
    if (fn == QLatin1String("LEN") && a.size() == 1) return QStringLiteral("length(") + a[0] + QLatin1Char(')');
    if (fn == QLatin1String("FORMAT") && a.size() == 2) {
        const QString p = literal(a[1]);
        const QString e = QLatin1Char('(') + a[0] + QLatin1Char(')');
        if (p == QLatin1String("yyyy-mm-dd")) return sub(e, 1, 10);
        if (p == QLatin1String("yyyy-mm")) return sub(e, 1, 7);
        if (p == QLatin1String("yyyy")) return sub(e, 1, 4);
        if (p == QLatin1String("mm-dd")) return sub(e, 6, 5);
        if (p == QStringLiteral("yyyy年mm月"))
            return QStringLiteral("(%1||'年'||%2||'月')").arg(sub(e, 1, 4), sub(e, 6, 2));
        if (p == QLatin1String("#0.00")) return QStringLiteral("printf('%.2f',%1)").arg(e);
        if (p == QLatin1String("##0.00 ")) return QStringLiteral("printf('%.2f ',%1)").arg(e);
        return {};
    }
    if (fn == QLatin1String("DATEDIFF") && a.size() == 3) {
        const QString unit = literal(a[0]);
        const QString d1 = QLatin1Char('(') + a[1] + QLatin1Char(')'), d2 = QLatin1Char('(') + a[2] + QLatin1Char(')');
        // Only the date parts are compared, so 23:59 to 00:01 the next day is 1 day. Both sides
        // are midnights, which makes the difference a whole number before the cast.
        if (unit == QLatin1String("d"))
            return QStringLiteral("CAST(julianday(%1) - julianday(%2) AS INTEGER)").arg(sub(d2, 1, 10), sub(d1, 1, 10));
        if (unit == QLatin1String("m")) {
            // Numbers the months continuously, so the result counts month changes, not full
            // months: 2023-12-31 gives 24288 and 2024-03-01 gives 24291, a difference of 3.
            auto months = [&sub](const QString &d) {
                return QStringLiteral("(CAST(%1 AS INTEGER) * 12 + CAST(%2 AS INTEGER))").arg(sub(d, 1, 4), sub(d, 6, 2));
            };
            return QStringLiteral("(%1 - %2)").arg(months(d2), months(d1));
        }
        // Each time is divided down to whole units before the subtraction, so unit changes are
        // counted: 10:59 to 11:01 is 1 hour. An unknown unit gives 0 and leaves the call as it is.
        const int per = unit == QLatin1String("h") ? 3600 : unit == QLatin1String("n") ? 60 : unit == QLatin1String("s") ? 1 : 0;
        if (per > 0)
            return QStringLiteral("(CAST(strftime('%s', %1) AS INTEGER) / %3 - CAST(strftime('%s', %2) AS INTEGER) / %3)")
                .arg(d2, d1)
                .arg(per);
        return {};
    }
    if (fn == QLatin1String("CARDEND") && a.size() == 2) {
        // The issue day plus VM months, clamped to the month's end.
        const QString vm = QLatin1Char('(') + a[0] + QLatin1Char(')'), d = QLatin1Char('(') + a[1] + QLatin1Char(')');
        // Takes the smaller of two dates, which works on text because both are year first. For 1
        // month from 2024-01-31, the first is February 1 plus 30 days, 2024-03-02, and the second
        // is the last day of February, 2024-02-29, which wins. A null or zero month count gives
        // the text '0'.
        return QStringLiteral("(CASE WHEN IFNULL(%1, 0) = 0 THEN '0' ELSE min(date(%2, 'start of month', "
                              "CAST(%1 AS INTEGER) || ' months', '+' || (CAST(substr(%2, 9, 2) AS INTEGER) - 1) || "
                              "' days'), date(%2, 'start of month', (CAST(%1 AS INTEGER) + 1) || ' months', '-1 day')) END)")
            .arg(vm, d);
    }
    return {};
}

QString translate(const QString &s, const QString &now)
{
    static const QStringList Names = {QStringLiteral("FORMAT"), QStringLiteral("ROUND"),   QStringLiteral("DATEDIFF"),
                                      QStringLiteral("CARDEND"), QStringLiteral("NOW"),    QStringLiteral("MID"),
                                      QStringLiteral("LEN")};
    QString out;
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = skipQuoted(s, i);
            out += s.mid(i, end - i);
            i = end;
            continue;
        }
        if (!identChar(c)) {
            out += c;
            ++i;
            continue;
        }
        // Takes the whole word, so a longer name that merely ends in LEN or MID is not matched.
        qsizetype j = i;
        while (j < s.size() && identChar(s[j])) ++j;
        const QString word = s.mid(i, j - i);
        qsizetype k = j;
        while (k < s.size() && s[k].isSpace()) ++k;
        // A word after a dot is a qualified name, not one of the functions.
        const bool preceded = i > 0 && s[i - 1] == QLatin1Char('.');
        if (!preceded && k < s.size() && s[k] == QLatin1Char('(') && Names.contains(word.toUpper())) {
            qsizetype end = k;
            QStringList args = arguments(s, k, &end);
            // Arguments are translated before the call around them: LEN(MID(x,1,3)) becomes
            // length(substr(x,1,3)).
            for (QString &arg : args) arg = translate(arg, now);
            const QString replaced = builtin(word, args, now);
            if (!replaced.isEmpty()) {
                out += replaced;
            } else {
                // The call keeps its name but takes the translated arguments, so a known call
                // nested in it is still replaced.
                out += word + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
            }
            i = end;
            continue;
        }
        // Other collations fall through and are copied like any word.
        if (word.compare(QLatin1String("COLLATE"), Qt::CaseInsensitive) == 0) {
            qsizetype m = k;
            while (m < s.size() && identChar(s[m])) ++m;
            if (s.mid(k, m - k).compare(QLatin1String("PINYIN"), Qt::CaseInsensitive) == 0) {
                i = m;
                continue;
            }
        }
        out += word;
        i = j;
    }
    return out;
}
} // namespace

QString ToBuiltins(const QString &sql, const QString &nowText)
{
    // Numbering has to come first: DATEDIFF('m', ?, ?) writes its second date before its first and
    // each of them twice, and only ?1 and ?2 keep them tied to their values.
    return translate(numberMarks(sql), nowText);
}

// Columns count from 0, and any skipped on the way start at 0. The row count is left to the
// caller, since a row may have no numeric cell.
void Totals::add(int column, double value)
{
    if (int(sums.size()) <= column) sums.resize(size_t(column) + 1, 0.0);
    sums[size_t(column)] += value;
}

// Use *out only when this returns true, as a rejected cell may have written to it. Text is trimmed
// and must be a number to its end, so "12.50 " counts and "12.50 kg" does not.
bool CellNumber(const QVariant &cell, double *out)
{
    if (cell.isNull()) return false;
    switch (cell.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        *out = cell.toDouble();
        return std::isfinite(*out);
    case QMetaType::QString: {
        bool ok = false;
        const QString text = cell.toString().trimmed();
        *out = text.toDouble(&ok);
        return ok && !text.isEmpty();
    }
    default:
        return false;
    }
}

bool SameTotals(const Totals &app, const Totals &floor, QString *why)
{
    if (app.rows != floor.rows) {
        *why = QStringLiteral("rows %1 vs %2").arg(app.rows).arg(floor.rows);
        return false;
    }
    // The sums reach only as far as the last column that held a number, so their lengths may
    // differ for equal results; a missing column counts as 0.
    const size_t columns = std::max(app.sums.size(), floor.sums.size());
    for (size_t c = 0; c < columns; ++c) {
        const double a = c < app.sums.size() ? app.sums[c] : 0;
        const double f = c < floor.sums.size() ? floor.sums[c] : 0;
        // The allowance grows with the rows: 200 rows permit a difference of 1.005, and an empty
        // result 0.005.
        if (std::fabs(a - f) > 0.005 * app.rows + 0.005) {
            *why = QStringLiteral("column %1: %2 vs %3").arg(c + 1).arg(a, 0, 'f', 2).arg(f, 0, 'f', 2);
            return false;
        }
    }
    return true;
}

} // namespace BenchFloor

// The index counts from 1, as SQLite's parameters do.
void BenchFloor::Bind(sqlite3_stmt *s, int i, const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(s, i);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        sqlite3_bind_int64(s, i, v.toLongLong());
        return;
    case QMetaType::Double:
        sqlite3_bind_double(s, i, v.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLite must take its own copy, because the byte array is gone when this returns, before
        // the statement is stepped.
        sqlite3_bind_blob(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    // Every other type, dates included, is bound as the text QVariant gives for it.
    default: {
        const QByteArray t = v.toString().toUtf8();
        sqlite3_bind_text(s, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    }
}
