#pragma once
// What the settlement, cancellation and merge tests share: the desk's
// dialogs answered from a script, recorded speech, settings, bill lines, a
// snapshot of every table a settlement writes, and a statement made to fail.
#include "cashier/CashierDesk.h"
#include "cashier/PaymentModel.h"
#include "core/Database.h"
#include "core/Errors.h"
#include "core/Speech.h"
#include "core/Unit_DM.h"
#include "support/CashierRows.h"
#include "support/TestShop.h"

#include <QSqlRecord>
#include <QtTest>
#include <functional>

namespace SettlementFixture {
using Field = PaymentModel::Field;

class ScriptedPrompts final : public CashierPrompts
{
public:
    std::function<bool(PaymentModel &)> pay;
    bool passwordOk = true;
    bool authorised = true;
    QList<BillMerge::Row> mergeRows; // what "合并收银单" collects; empty: cancelled
    int payments = 0, passwords = 0, authorisations = 0, merges = 0;
    QList<int> rightIndexes;
    bool PickHeldBill(QString *, QDate *) override { return false; }
    bool PrintTicket(const TicketJob &) override { return true; }
    bool TakePayment(PaymentModel &payment) override
    {
        ++payments;
        return pay ? pay(payment) : false;
    }
    bool AskCardPassword(const QString &, const QString &) override
    {
        ++passwords;
        return passwordOk;
    }
    bool Authorise(int rightIndex) override
    {
        ++authorisations;
        rightIndexes << rightIndex;
        return authorised;
    }
    bool CollectMergeBills(double, const QString &, const QString &, QList<BillMerge::Row> *rows) override
    {
        ++merges;
        *rows = mergeRows;
        return !mergeRows.isEmpty();
    }
};

class RecordedSpeech final : public Speech
{
public:
    RecordedSpeech() { Speech::install(this); }
    ~RecordedSpeech() override { Speech::install(nullptr); }
    void say(const QString &text) override { said << text; }
    QStringList said;
};

// The settings of a test ("KEY=value;..."); no receipt after a settlement.
inline void Store(const QString &pairs)
{
    DM->ReceiptPrintMode = QStringLiteral("2");
    for (const QString &pair : pairs.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        DM->SetSysParam(pair.left(eq), pair.mid(eq + 1));
    }
}

// A payment of the due amount: all by card, or by the field named.
inline std::function<bool(PaymentModel &)> PayAll(Field field)
{
    return [field](PaymentModel &pay) {
        for (Field f : {Field::Cash, Field::Card})
            if (f != field) pay.SetAmount(f, QStringLiteral("0"));
        pay.SetAmount(field, QString::number(pay.bill().head().number("M_YS")));
        return pay.Confirm({});
    };
}

inline BillRow &AddLine(SalesBill &bill, SalesBill::LineKind kind, const QString &code, double price, int count,
                        const QString &staff = CashierRows::StylistA)
{
    BillRow &line = bill.addLine(kind);
    line.set("BM", code);
    line.set("CP_JG", price);
    line.set("CP_COU", count);
    line.set("CP_YH", 1);
    line.set("TC_MAN1", staff);
    bill.UpdateLineTotal(kind, int(bill.lines(kind).size()) - 1, QStringLiteral("0"));
    bill.UpdateTotals();
    return line;
}

inline void MakeMember(SalesBill &bill, const QString &code, const QString &card)
{
    bill.head().set("KH_TYPE", SalesBill::CustomerMember);
    bill.head().set("KH_ID", code);
    bill.head().set("CARDNO", card);
}

// Every table a settlement writes (and any others named), as text, to
// compare before and after.
inline QString Snapshot(TestShop &shop, const QStringList &more = {})
{
    QString out;
    QStringList tables = {"XS_DAN", "XS_CPS", "XS_XHS", "BASE_KH", "BASE_KH_JC", "JL_LOG", "BASE_CP", "JXC_DAN",
                          "JXC_CPS", "BASE_CWSP"};
    tables << more;
    for (const QString &table : tables) {
        SqlQuery q(shop.db(), QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(table));
        q.exec();
        out += table + QLatin1Char(':');
        while (q.next()) {
            const QSqlRecord rec = q.query().record();
            for (int i = 0; i < rec.count(); ++i)
                if (rec.fieldName(i) != QLatin1String("PIC")) out += q.value(i).toString() + QLatin1Char('|');
            out += QLatin1Char('\n');
        }
    }
    return out;
}

// A statement whose text holds `part` fails when it is about to run.
class FailingStatement
{
public:
    explicit FailingStatement(const QString &part)
    {
        Db::SetRecorder([part](const QString &sql, const QVariantList &) {
            if (sql.contains(part)) throw DbError(QStringLiteral("forced"), sql);
        });
    }
    ~FailingStatement() { Db::SetRecorder({}); }
};

// A shop with the cashier's rows at a fixed time, the settings given, and a
// desk over it whose dialogs answer from the script.
struct DeskShop
{
    TestShop shop;
    FixedClock clock;
    ScriptedMsg msg;
    ScriptedPrompts prompts;
    CashierDesk desk;
    explicit DeskShop(const QString &settings, const QString &now = QStringLiteral("2026-06-02 10:00:00"))
        : clock(now), desk(shop.db(), prompts)
    {
        CashierRows::Fill(shop);
        Store(settings);
    }
};

inline qint64 Cents(TestShop &shop, const QString &sql, const QVariantList &values = {})
{
    return qRound64(shop.scalar(sql, values).toDouble() * 100);
}
// The stored-value member's bill of the full road: a perm, a cut paid from
// counts, two bottles of shampoo, 1.5 tubes of dye, on bed 1 with tag 2.
// K100 is referred by K102; T1 reaches the threshold of T3.
inline void FullBill(TestShop &shop, CashierDesk &desk)
{
    shop.exec("INSERT INTO BASE_CWSP (ID, LB, FJ, BM, NAME, ST, DNO) VALUES (1, 1, '101', '1', '1床', 0, NULL), "
              "(2, 2, '', '1', '手牌1', 0, NULL)");
    shop.exec("UPDATE BASE_KH SET KYE = 1000, KJF = 20, XFSUM = 100, JS_MBM = 'K102', JS_MAN = '折扣会员' "
              "WHERE BM = 'K100'");
    shop.exec("UPDATE BASE_CARD SET XFXX = 100 WHERE BM = 'T1'");
    shop.exec("UPDATE BASE_CARD SET XFXX = 300 WHERE BM = 'T3'");
    desk.BtnNewClick();
    SalesBill &bill = *desk.bill();
    MakeMember(bill, CashierRows::StoredValueMember, CashierRows::StoredValueCard);
    bill.head().set("CWID", 1);
    bill.head().set("SPID", 2);
    AddLine(bill, SalesBill::Service, CashierRows::Perm, 300, 1);
    BillRow &cut = AddLine(bill, SalesBill::Service, CashierRows::Cut, 50, 1);
    cut.set("JCXF", 1);
    AddLine(bill, SalesBill::Product, CashierRows::Shampoo, 58, 2);
    BillRow &dye = bill.addConsumable();
    dye.set("CP_BM", CashierRows::Dye);
    dye.set("CP_COU", 1.5);
    bill.UpdateTotals();
    QVERIFY(desk.Btn_GdClick()); // held: the bed and tag occupied
}
} // namespace SettlementFixture
