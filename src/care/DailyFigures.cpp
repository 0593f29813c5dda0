/*
 * Computes the business figures of one day as display texts and builds a message from the chosen
 * ones. Compute fills the values by position, and Captions, the ticks and MessageText use the same
 * positions, so a figure added or moved must change in all of them. The choices are kept as a text
 * of ones and zeros that ParseChoices and ChoicesText convert.
 */
#include "care/DailyFigures.h"

#include "core/Database.h"
#include "core/DateUtil.h"

namespace {
// A sum of one day; NULL (no rows) reads as 0.
double sum(const QSqlDatabase &db, const QString &sql, const std::pair<QString, QString> &range,
           const QVariantList &more = {})
{
    // The two ends of the range are bound first and `more` after them, so in each statement the
    // date marks must come before any other.
    return Db::Scalar(db, sql, QVariantList{range.first, range.second} + more).toDouble();
}

// These tails are appended to a SELECT list, hence the leading blank. The start of the range is
// included and its end is not. CardJournal has a third mark for KST, which the caller must pass in
// `more`.
const QString SettledBills = QStringLiteral(" FROM XS_DAN WHERE DSTATUS = '1002' AND RU_DATE >= ? AND RU_DATE < ?");
const QString CardJournal = QStringLiteral(" FROM KHCARD_LOG WHERE MDATE >= ? AND MDATE < ? AND KST = ?");
const QString Repayments = QStringLiteral(" FROM KHHK_LOG WHERE MDATE >= ? AND MDATE < ? AND STATUS = 0");
} // namespace

const QStringList &DailyFigures::Captions()
{
    // The order here is the order in which Compute stores its results.
    static const QStringList captions{QStringLiteral("服务"), QStringLiteral("外卖"), QStringLiteral("办卡"),
                                      QStringLiteral("存款"), QStringLiteral("还款"), QStringLiteral("划卡"),
                                      QStringLiteral("男客"), QStringLiteral("女客"), QStringLiteral("代金"),
                                      QStringLiteral("免单"), QStringLiteral("收入"), QStringLiteral("支出")};
    return captions;
}

QString DailyFigures::NumberText(double value)
{
    // Two decimals are written and then trimmed: 12.50 gives "12.5" and 100.00 gives "100", as the
    // trimming of zeros stops at the point. A tiny negative such as -0.001 is first "-0.00", then
    // "-0", and ends as "0".
    QString text = QString::number(value, 'f', 2);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    if (text == QLatin1String("-0")) text = QStringLiteral("0");
    return text;
}

void DailyFigures::Compute(const QSqlDatabase &db, const QDate &day, Values &values)
{
    // Clearing first means that if a query raises an error, the figures not yet reached are empty
    // instead of left over from another day.
    for (QString &v : values) v.clear();
    const auto range = DateUtil::DayRange(day);
    // The KST values that pick the kind of journal row.
    const QVariant issue(1), deposit(4), cancellation(3);
    int i = 0;
    // Each call fills the next position, so the order of the calls below is part of the result.
    auto put = [&](double v) { values[i++] = NumberText(v); };

    put(sum(db, QStringLiteral("SELECT ROUND(SUM(M_FWS), 2)") + SettledBills, range));
    put(sum(db, QStringLiteral("SELECT ROUND(SUM(M_CPS), 2)") + SettledBills, range));
    // A journal row with only one of its two payments still counts that one.
    put(sum(db, QStringLiteral("SELECT SUM(IIF(SCK IS NULL, 0, SCK) + IIF(SXY IS NULL, 0, SXY))") + CardJournal, range,
            {issue}));
    put(sum(db, QStringLiteral("SELECT SUM(IIF(SCK IS NULL, 0, SCK) + IIF(SXY IS NULL, 0, SXY))") + CardJournal, range,
            {deposit}));
    put(sum(db, QStringLiteral("SELECT SUM(IIF(HKM IS NULL, 0, HKM) + IIF(XYHKM IS NULL, 0, XYHKM))") + Repayments,
            range));
    // One figure from two sources: M_HY of the settled bills, plus the CP_HJ of their XS_CPS lines
    // with CP_LB '1001' and JCXF 1.
    put(sum(db, QStringLiteral("SELECT ROUND(SUM(M_HY), 2)") + SettledBills, range) +
        sum(db, QStringLiteral("SELECT SUM(C.CP_HJ) FROM XS_CPS C INNER JOIN XS_DAN D ON D.DNO = C.DNO"
                               " WHERE D.DSTATUS = '1002' AND D.RU_DATE >= ? AND D.RU_DATE < ?"
                               " AND C.CP_LB = '1001' AND C.JCXF = 1"),
            range));
    put(sum(db, QStringLiteral("SELECT SUM(C_MK)") + SettledBills, range));
    put(sum(db, QStringLiteral("SELECT SUM(C_WK)") + SettledBills, range));
    put(sum(db, QStringLiteral("SELECT ROUND(SUM(M_DJ), 2)") + SettledBills, range));
    put(sum(db, QStringLiteral("SELECT ROUND(SUM(M_MD), 2)") + SettledBills, range));

    // A NULL on either side of the subtraction would drop the whole bill from the sum, so it is
    // read as 0: M_XJ 100 with no M_ZL counts as 100. SCK and HKM go to cash, SXY and XYHKM to the
    // bank card. The same payments are already in the issue, deposit and repayment figures above,
    // so the figures must not be added up.
    const double cash =
        sum(db,
            QStringLiteral("SELECT ROUND(SUM(IIF(M_XJ IS NULL, 0, M_XJ) - IIF(M_ZL IS NULL, 0, M_ZL)), 2)") + SettledBills,
            range) +
        sum(db, QStringLiteral("SELECT SUM(SCK)") + CardJournal, range, {issue}) +
        sum(db, QStringLiteral("SELECT SUM(SCK)") + CardJournal, range, {deposit}) +
        sum(db, QStringLiteral("SELECT SUM(HKM)") + Repayments, range);
    const double bank = sum(db, QStringLiteral("SELECT ROUND(SUM(M_XY), 2)") + SettledBills, range) +
                        sum(db, QStringLiteral("SELECT SUM(SXY)") + CardJournal, range, {issue}) +
                        sum(db, QStringLiteral("SELECT SUM(SXY)") + CardJournal, range, {deposit}) +
                        sum(db, QStringLiteral("SELECT SUM(XYHKM)") + Repayments, range);
    // Stored directly because this figure is a text with two amounts, such as "现金:120.5 银行卡:0".
    values[i++] = QStringLiteral("现金:") + NumberText(cash) + QStringLiteral(" 银行卡:") + NumberText(bank);

    // Adds four sources: SZ_DAN entries with LB '1002', FX from JF_LOG, KYE of the cancelled
    // cards, and the lines of JXC_DAN documents with DLB 1 and DSTATUS '1002'.
    const double spent =
        sum(db, QStringLiteral("SELECT SUM(SZ_MONEY) FROM SZ_DAN WHERE MDATE >= ? AND MDATE < ? AND LB = '1002'"),
            range) +
        sum(db, QStringLiteral("SELECT SUM(FX) FROM JF_LOG WHERE MDATE >= ? AND MDATE < ?"), range) +
        sum(db, QStringLiteral("SELECT SUM(KYE)") + CardJournal, range, {cancellation}) +
        sum(db, QStringLiteral("SELECT SUM(C.CP_HJ) FROM JXC_CPS C INNER JOIN JXC_DAN D ON D.RU_DNO = C.CP_DNO"
                               " WHERE D.RU_DATE >= ? AND D.RU_DATE < ? AND D.DLB = 1 AND D.DSTATUS = '1002'"),
            range);
    values[i++] = NumberText(spent);
}

std::array<bool, DailyFigures::ItemCount> DailyFigures::ParseChoices(const QString &text)
{
    // All start unticked, so a short or empty text leaves the rest off, and surplus parts are
    // ignored. Only "1" ticks: "1;0;1" gives on, off, on.
    std::array<bool, ItemCount> ticked{};
    const QStringList parts = text.split(QLatin1Char(';'));
    for (int i = 0; i < ItemCount && i < parts.size(); ++i) ticked[i] = parts[i].trimmed() == QLatin1String("1");
    return ticked;
}

QString DailyFigures::ChoicesText(const std::array<bool, ItemCount> &ticked)
{
    QString text;
    // Every item ends with a semicolon, the last one too. ParseChoices reads this back unchanged,
    // as the empty part after it lies beyond the last item.
    for (bool t : ticked) text += t ? QStringLiteral("1;") : QStringLiteral("0;");
    return text;
}

QString DailyFigures::MessageText(const QDate &day, const Values &values, const std::array<bool, ItemCount> &ticked)
{
    // The heading is always there, so with nothing ticked the message is that one line. `values`
    // must have been filled by Compute, or the captions stand without figures.
    QStringList lines{DateUtil::Caption(day) + QStringLiteral("营业数据")};
    for (int i = 0; i < ItemCount; ++i)
        if (ticked[i]) lines << Captions()[i] + QStringLiteral(":") + values[i];
    return lines.join(QLatin1Char('\n'));
}

QString DailyFigures::DayCaption(const QDate &day)
{
    // The date is worded by the same function as the heading of MessageText, so a change there
    // alters both.
    return QStringLiteral("今日是：") + DateUtil::Caption(day);
}
