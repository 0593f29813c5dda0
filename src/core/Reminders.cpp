/*
 * Counts, for each reminder kind that is switched on, the database rows that need attention.
 * CurrentInputs first gathers settings, user and date into one Inputs value; Poll then walks
 * PollOrder, asks SwitchedOn and calls Count, which runs one statement per kind. The switch number
 * ties labels, switches, poll order and the cases of Count together, so a new kind needs an entry
 * in each of them. Thresholds travel as text and become numbers only when their kind is counted.
 */
#include "core/Reminders.h"

#include "core/CardExpiry.h"
#include "core/Clock.h"
#include "core/Database.h"
#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/Lunar.h"
#include "core/Unit_DM.h"

namespace {
// Qt writes the month as MM, while the FORMAT calls in the SQL write it as mm. Both sides must
// yield the same text, as the dates are compared as strings.
const QString DayFormat = QStringLiteral("yyyy-MM-dd");


int count(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    return Db::Scalar(db, sql, values).toInt();
}

// The three follow-up selections of the follow-up list, for now, without a
// row limit and only for customers with a phone number.
const QString FollowUpCount = QStringLiteral(
    "SELECT COUNT(*) FROM ("
    " SELECT XS_CPS.ID FROM XS_CPS"
    "  INNER JOIN XS_DAN ON XS_DAN.DNO = XS_CPS.DNO"
    "  INNER JOIN BASE_FW ON BASE_FW.BM = XS_CPS.BM"
    "  INNER JOIN HF_SET ON HF_SET.BM = XS_CPS.BM"
    "  WHERE XS_DAN.DSTATUS = '1002' AND HF_SET.TXTYPE = 1 AND XS_CPS.CP_LB = '1001'"
    "   AND XS_CPS.CP_HJ > HF_SET.BMONEY AND DATEDIFF('d', XS_CPS.RU_DATE, NOW()) >= HF_SET.HFDAYS"
    "   AND COALESCE(XS_CPS.HFTX1, 0) = 0 AND XS_DAN.KH_TEL <> ''"
    " UNION ALL"
    " SELECT XS_CPS.ID FROM XS_CPS"
    "  INNER JOIN XS_DAN ON XS_DAN.DNO = XS_CPS.DNO"
    "  INNER JOIN BASE_CP ON BASE_CP.BM = XS_CPS.BM"
    "  INNER JOIN HF_SET ON HF_SET.BM = XS_CPS.BM"
    "  WHERE XS_DAN.DSTATUS = '1002' AND HF_SET.TXTYPE = 2 AND XS_CPS.CP_LB = '1002'"
    "   AND XS_CPS.CP_HJ > HF_SET.BMONEY AND DATEDIFF('d', XS_CPS.RU_DATE, NOW()) >= HF_SET.HFDAYS"
    "   AND COALESCE(XS_CPS.HFTX1, 0) = 0 AND XS_DAN.KH_TEL <> ''"
    " UNION ALL"
    " SELECT XS_DAN.ID FROM XS_DAN, HF_SET"
    "  WHERE XS_DAN.DSTATUS = '1002' AND HF_SET.TXTYPE = 3 AND XS_DAN.M_YS >= HF_SET.BMONEY"
    "   AND DATEDIFF('d', XS_DAN.RU_DATE, NOW()) >= HF_SET.HFDAYS"
    "   AND COALESCE(XS_DAN.HFTX1, 0) = 0 AND XS_DAN.KH_TEL <> '')");
} // namespace

const QList<Reminders::Label> &Reminders::Labels()
{
    // Built at the first call and kept until the program ends, which is why LabelOf may return a
    // pointer into it. Each row fills either `item` or `entry` and leaves the other empty.
    static const QList<Label> labels{
        {QStringLiteral("备忘记事提醒"), 9, QString(), QStringLiteral("TForm_BWL")},
        {QStringLiteral("顾客预约提醒"), 1, QStringLiteral("顾客预约提醒"), QString()},
        {QStringLiteral("顾客回访提醒"), 5, QStringLiteral("顾客回访管理"), QString()},
        {QStringLiteral("产品库存提醒"), 2, QStringLiteral("产品库存提醒"), QString()},
        {QStringLiteral("会员生日提醒"), 3, QStringLiteral("会员生日提醒"), QString()},
        {QStringLiteral("会员欠款提醒"), 4, QStringLiteral("会员欠款提醒"), QString()},
        {QStringLiteral("会员卡余额不足提醒"), 6, QStringLiteral("会员卡余额不足提醒"), QString()},
        {QStringLiteral("会员卡余次不足提醒"), 7, QStringLiteral("会员卡余次不足提醒"), QString()},
        {QStringLiteral("会员卡即将到期提醒"), 8, QStringLiteral("会员卡即将到期提醒"), QString()},
        {QStringLiteral("会员积分提醒"), 10, QStringLiteral("会员积分提醒"), QString()},
        {QStringLiteral("员工生日提醒"), 11, QString(), QStringLiteral("TForm_YGBIR_TX")}};
    return labels;
}

const Reminders::Label *Reminders::LabelOf(int switchNo)
{
    for (const Label &label : Labels())
        if (label.switchNo == switchNo) return &label;
    return nullptr;
}

QString Reminders::LabelText(const QString &caption, int count)
{
    // A count of 0 or below gives the bare caption, so no "(0)" appears.
    return count > 0 ? caption + QLatin1Char('(') + QString::number(count) + QLatin1Char(')') : caption;
}

const std::array<int, Reminders::KindCount> &Reminders::PollOrder()
{
    // Poll visits only the numbers listed here, and kind 11 comes right after 3. The order matters
    // on failure, since kinds after the failing one are not counted.
    static const std::array<int, KindCount> order{1, 2, 3, 11, 4, 5, 6, 7, 8, 9, 10};
    return order;
}

Reminders::Inputs Reminders::CurrentInputs(TDM &dm)
{
    Inputs in;
    in.switches = dm.RemindSwitch;
    in.birthdayDaysAhead = dm.BirthdayDaysAhead;
    in.user = dm.CurUser;
    // The day is read once, so the kinds that use it agree on the date even if midnight passes
    // during the poll.
    in.today = Clock::today();
    const QString zero = QStringLiteral("0");
    // The four thresholds are not checked here. A bad points setting thus does no harm while kind
    // 10 is switched off.
    in.lowBalance = dm.GetSysParam(QStringLiteral("TX_KYE"), zero);
    in.lowCounts = dm.GetSysParam(QStringLiteral("TX_KYC"), zero);
    in.expiryDays = dm.GetSysParam(QStringLiteral("TX_KDQ"), zero);
    in.points = dm.GetSysParam(QStringLiteral("TX_KJF"), zero);
    return in;
}

bool Reminders::SwitchedOn(const Inputs &inputs, int switchNo)
{
    // The range test comes first and guards the array access: number 11 reads index 10, while 0 or
    // 12 is simply off.
    return switchNo >= 1 && switchNo <= KindCount && inputs.switches[switchNo - 1] == 1;
}

int Reminders::Count(const QSqlDatabase &db, int switchNo, const Inputs &in)
{
    switch (switchNo) {
    case 1: // appointments booked for today
        // Formatting YYDATE down to the day drops its time, so an appointment at 15:30 equals
        // today's date.
        return count(db,
                     QStringLiteral("SELECT COUNT(*) FROM KH_YY WHERE FORMAT(YYDATE, 'yyyy-mm-dd') = ? AND YST = '1001'"),
                     {in.today.toString(DayFormat)});
    case 2: // products in use outside their stock limits
        // Stock exactly at either limit is not counted.
        return count(db, QStringLiteral("SELECT COUNT(*) FROM BASE_CP WHERE FZT = 1 AND (FKC > FKCSX OR FKC < FKCXX)"));
    case 3: { // solar birthdays on the day ahead, lunar birthdays on today's lunar date
        // Only month and day are compared, so the birth year plays no part and the turn of the
        // year works: from December 30 with 3 days ahead, "01-02" is sought. It is that single
        // day, not the days leading up to it.
        const QString ahead = in.today.addDays(in.birthdayDaysAhead).toString(QStringLiteral("MM-dd"));
        return count(db,
                     QStringLiteral("SELECT COUNT(*) FROM BASE_KH WHERE (FORMAT(BDAY, 'mm-dd') = ? AND BDTYPE = 1001)"
                                    " OR (FORMAT(BDAY, 'mm-dd') = ? AND BDTYPE = 1002)"),
                     {ahead, SolarToLunarMD(in.today)});
    }
    case 11: // employee birthdays on the day ahead, whatever their state
        return count(db, QStringLiteral("SELECT COUNT(*) FROM BASE_YG WHERE FORMAT(YDATE, 'mm-dd') = ?"),
                     {in.today.addDays(in.birthdayDaysAhead).toString(QStringLiteral("MM-dd"))});
    case 4: // outstanding debts of settled bills and of card operations
        // UNION ALL keeps equal values apart. A plain UNION would merge two debts logged for the
        // same card into one.
        return count(db, QStringLiteral("SELECT COUNT(*) FROM ("
                                        " SELECT DNO FROM XS_DAN WHERE DSTATUS = '1002' AND M_KQ > 0"
                                        " UNION ALL"
                                        " SELECT CARDNO FROM KHCARD_LOG WHERE KQKM > 0)"));
    case 5:
        // Binds nothing: the statement takes the current time from NOW() and not from `in.today`.
        // Item lines must exceed their HF_SET amount, while whole bills need only reach it.
        return count(db, FollowUpCount);
    case 6: // stored-value cards with a low balance
        // The limit itself is not low: with a threshold of 50, a balance of 49.99 counts and 50
        // does not. The inner join leaves out customers without a matching card type.
        return count(db,
                     QStringLiteral("SELECT COUNT(*) FROM BASE_KH INNER JOIN BASE_CARD ON BASE_CARD.BM = BASE_KH.HYCARD"
                                    " WHERE BASE_CARD.LB = '1001' AND BASE_KH.KYE < ?"),
                     {Threshold(QStringLiteral("TX_KYE"), in.lowBalance)});
    case 7: // count items running low
        return count(db, QStringLiteral("SELECT COUNT(*) FROM BASE_KH_JC WHERE YC < ?"),
                     {Threshold(QStringLiteral("TX_KYC"), in.lowCounts)});
    case 8: // cards whose validity ends in fewer than TX_KDQ days, expired ones included
        // The lone "?" completes the condition from ExpiringSql, which supplies the left side and
        // the comparison for the number of days.
        return count(
            db,
            QStringLiteral("SELECT COUNT(*) FROM BASE_KH INNER JOIN BASE_CARD ON BASE_CARD.BM = BASE_KH.HYCARD WHERE ") +
                CardExpiry::ExpiringSql(QStringLiteral("BASE_CARD.VM"), QStringLiteral("BASE_CARD.LB"),
                                        QStringLiteral("BASE_KH.KKDATE")) +
                QStringLiteral("?"),
            {Threshold(QStringLiteral("TX_KDQ"), in.expiryDays)});
    case 9: // the user's own memos due today
        return count(db,
                     QStringLiteral("SELECT COUNT(*) FROM YG_BWL WHERE TX = 1"
                                    " AND FORMAT(TXDATE, 'yyyy-mm-dd') = ? AND BUSER = ?"),
                     {in.today.toString(DayFormat), in.user});
    case 10: // stored-value cards whose points reach TX_KJF
        // Unlike the low-balance test, this one includes the threshold itself.
        return count(db,
                     QStringLiteral("SELECT COUNT(*) FROM BASE_KH INNER JOIN BASE_CARD ON BASE_CARD.BM = BASE_KH.HYCARD"
                                    " WHERE BASE_CARD.LB = '1001' AND BASE_KH.KJF >= ?"),
                     {Threshold(QStringLiteral("TX_KJF"), in.points)});
    default:
        throw AppError(QStringLiteral("no reminder kind %1").arg(switchNo));
    }
}

double Reminders::Threshold(const QString &key, const QString &value)
{
    // Spaces around the number are allowed, so " 50 " gives 50. An empty text or "50元" raises.
    bool ok = false;
    const double n = value.trimmed().toDouble(&ok);
    if (!ok) throw AppError(QStringLiteral("提醒设置 %1 的值“%2”不是数字。").arg(key, value));
    return n;
}

QList<Reminders::Result> Reminders::Poll(const QSqlDatabase &db, const Inputs &inputs)
{
    QList<Result> results;
    // The try surrounds the whole loop, so a failure leaves it for good: if kind 11 fails, the
    // results of 1, 2 and 3 are returned and 4 to 10 are missing. A kind that is switched off is
    // missing too, whereas one that found nothing is present with count 0.
    try {
        for (int switchNo : PollOrder())
            if (SwitchedOn(inputs, switchNo)) results.append({switchNo, Count(db, switchNo, inputs)});
    } catch (const AppError &e) {
        ErrorLog::write(QStringLiteral("reminder poll: ") + e.message());
    }
    return results;
}
