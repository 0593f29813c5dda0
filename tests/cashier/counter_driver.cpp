// A cashier counter without its window, for tests where several counter
// programs work on one shop at the same time.
//
//   counter_driver <shop folder>
//       reads one command a line from its input and answers each with one line:
//       "OK" or "NO", the current bill (number, stored state, stamp, total,
//       lines), then " | " and every message the command showed.
//   counter_driver <shop folder> --stress <seconds> <seed>
//       works at random for that long: opens bills (walk-in or the member
//       K100), holds, edits held bills, settles, merges and cancels, and
//       prints one line per acknowledged operation and per refusal or failure
//       (see counter_stress).
//
// Commands: new | member [card] | service <code> | staff <employee> (slot 1 of
// the last service line) | product <code> | consumable <code>
// <quantity> | bed <id> | tag <id> | manual <number> | hold | settle | cancel |
// delete | open <bill number> | merge <bill number>:<manual number> ... | show
// | quit
#include "cashier/CashierDesk.h"
#include "cashier/PaymentModel.h"
#include "core/Database.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "support/CashierRows.h"
#include "support/DriverShop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QTextStream>
#include <cstdio>

namespace {
// Questions are answered yes; every text shown is kept for the answer.
class DriverMsg final : public Msg
{
public:
    QStringList shown;
    void info(const QString &text) override { shown << text; }
    void warning(const QString &text) override { shown << text; }
    bool ask(const QString &) override { return true; }
};

// The payment as the dialog first splits it, confirmed; authorisation given;
// the merge collects what the command names.
class DriverPrompts final : public CashierPrompts
{
public:
    QList<BillMerge::Row> mergeRows;
    bool PickHeldBill(QString *, QDate *) override { return false; }
    bool PrintTicket(const TicketJob &) override { return false; }
    bool TakePayment(PaymentModel &payment) override { return payment.Confirm({}); }
    bool Authorise(int) override { return true; }
    bool CollectMergeBills(double, const QString &, const QString &, QList<BillMerge::Row> *rows) override
    {
        *rows = mergeRows;
        return !mergeRows.isEmpty();
    }
};

struct Counter
{
    DriverMsg msg;
    DriverPrompts prompts;
    CashierDesk desk;
    explicit Counter(const QSqlDatabase &db) : desk(db, prompts) { Msg::install(&msg); }

    QString state() const
    {
        const SalesBill *bill = desk.bill();
        if (!bill) return QStringLiteral("-");
        const BillRow &h = bill->head();
        const char *state = bill->state() == SalesBill::State::New       ? "new"
                            : bill->state() == SalesBill::State::Settled ? "settled"
                                                                         : "held";
        return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(bill->billNo(), QLatin1String(state))
            .arg(h.whole("VER"))
            .arg(h.number("M_HJ"))
            .arg(bill->lines(SalesBill::Service).size() + bill->lines(SalesBill::Product).size());
    }

    bool run(const QStringList &words)
    {
        const QString command = words.value(0);
        const QString arg = words.value(1);
        SalesBill *bill = desk.bill();
        if (command == QLatin1String("new")) {
            desk.BtnNewClick();
            return desk.bill() != nullptr;
        }
        if (command == QLatin1String("open")) {
            desk.OpenFromBoard({{}, {}, {}, {}, arg});
            return desk.bill() && desk.bill()->billNo() == arg;
        }
        if (command == QLatin1String("hold")) return desk.Btn_GdClick();
        if (command == QLatin1String("settle")) return desk.Btn_JSClick();
        if (command == QLatin1String("cancel")) return desk.CancelJSClick();
        if (command == QLatin1String("delete")) return desk.BtnDeleteClick();
        if (command == QLatin1String("show")) return bill != nullptr;
        if (command == QLatin1String("merge")) {
            prompts.mergeRows.clear();
            for (const QString &pair : words.mid(1)) {
                BillMerge::Row row;
                row.billNo = pair.section(QLatin1Char(':'), 0, 0);
                row.manualNo = pair.section(QLatin1Char(':'), 1);
                prompts.mergeRows << row;
            }
            return desk.BtnHDClick();
        }
        if (!bill) return false;
        if (command == QLatin1String("member")) {
            desk.setCardEntry(arg.isEmpty() ? CashierRows::StoredValueCard : arg);
            return desk.IdentifyMember();
        }
        if (command == QLatin1String("service")) return desk.AppendService(arg) >= 0;
        if (command == QLatin1String("product")) return desk.AppendProduct(arg) >= 0;
        if (command == QLatin1String("consumable")) {
            const int service = int(bill->lines(SalesBill::Service).size()) - 1;
            if (service < 0 || !desk.AppendConsumable(service, arg)) return false;
            return desk.SetConsumableCell(int(bill->consumables().size()) - 1, QStringLiteral("CP_COU"), words.value(2),
                                          service);
        }
        if (command == QLatin1String("bed") || command == QLatin1String("tag")) {
            const bool bed = command == QLatin1String("bed");
            bill->head().set(bed ? "CWID" : "SPID", arg.toLongLong());
            bill->head().set(bed ? "FJCW" : "SP", QString((bed ? QStringLiteral("房-") : QString()) + arg));
            return true;
        }
        if (command == QLatin1String("manual")) return bill->head().set("M_SDNO", arg);
        if (command == QLatin1String("staff")) {
            const int service = int(bill->lines(SalesBill::Service).size()) - 1;
            if (service < 0) return false;
            desk.SetSlotEmployee(SalesBill::Service, service, 1, arg);
            return true;
        }
        return false;
    }
};

// The held and the settled bills as stored now.
QStringList Bills(const QSqlDatabase &db, const QString &state, const QString &more = {})
{
    QStringList numbers;
    QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT DNO FROM XS_DAN WHERE DSTATUS = ? ") + more, {state});
    while (q.next()) numbers << q.value(0).toString();
    return numbers;
}

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// One operation of the stress run, drawn at random; its outcome printed as
// "<operation> <OK|NO> <bill> | <messages>".
void stressStep(Counter &c, const QSqlDatabase &db, QRandomGenerator &random, int serial)
{
    c.msg.shown.clear();
    const int pick = int(random.bounded(100));
    QString op;
    bool ok = false;
    QString billNo;
    auto pickOne = [&](const QStringList &from) { return from.isEmpty() ? QString() : from[int(random.bounded(from.size()))]; };
    if (pick < 30) {
        // A new bill, held or settled at once.
        op = QStringLiteral("new");
        c.run({QStringLiteral("new")});
        if (random.bounded(2) == 0) {
            c.run({QStringLiteral("member")});
            c.run({QStringLiteral("service"), CashierRows::Cut}); // paid from counts
            c.run({QStringLiteral("staff"), CashierRows::StylistA});
        }
        c.run({QStringLiteral("service"), CashierRows::Perm});
        c.run({QStringLiteral("staff"), random.bounded(2) ? CashierRows::StylistA : CashierRows::StylistC});
        for (int i = int(random.bounded(3)); i > 0; --i) c.run({QStringLiteral("product"), CashierRows::Shampoo});
        c.run({QStringLiteral("consumable"), CashierRows::Dye, QStringLiteral("0.5")});
        if (c.desk.bill() && c.desk.bill()->head().text("KH_TYPE") == SalesBill::CustomerWalkIn)
            c.run({QStringLiteral("manual"), QStringLiteral("M%1-%2").arg(serial).arg(random.generate())});
        if (random.bounded(3) == 0) {
            const QVariant bed =
                Db::Scalar(db, QStringLiteral("SELECT ID FROM BASE_CWSP WHERE LB = 1 AND ST = 0 ORDER BY RANDOM() LIMIT 1"));
            if (!bed.isNull()) c.run({QStringLiteral("bed"), bed.toString()});
        }
        const bool settle = random.bounded(2) == 0;
        op = settle ? QStringLiteral("new-settle") : QStringLiteral("new-hold");
        ok = c.run({settle ? QStringLiteral("settle") : QStringLiteral("hold")});
    } else if (pick < 50) {
        // A held bill edited and held again.
        op = QStringLiteral("edit");
        billNo = pickOne(Bills(db, SalesBill::StateOpen));
        if (billNo.isEmpty() || !c.run({QStringLiteral("open"), billNo})) return;
        c.run({QStringLiteral("product"), CashierRows::Shampoo});
        ok = c.run({QStringLiteral("hold")});
    } else if (pick < 75) {
        op = QStringLiteral("settle");
        billNo = pickOne(Bills(db, SalesBill::StateOpen));
        if (billNo.isEmpty() || !c.run({QStringLiteral("open"), billNo})) return;
        ok = c.run({QStringLiteral("settle")});
    } else if (pick < 85) {
        op = QStringLiteral("merge");
        const QStringList walkIns =
            Bills(db, SalesBill::StateOpen, QStringLiteral("AND KH_TYPE = '1002' AND COALESCE(M_SDNO, '') <> ''"));
        if (walkIns.size() < 2) return;
        billNo = pickOne(walkIns);
        QString other = pickOne(walkIns);
        if (other == billNo || !c.run({QStringLiteral("open"), billNo})) return;
        const QString manual = Db::Scalar(db, QStringLiteral("SELECT M_SDNO FROM XS_DAN WHERE DNO = ?"), {other}).toString();
        ok = c.run({QStringLiteral("merge"), other + QLatin1Char(':') + manual});
        billNo += QLatin1Char(' ') + other;
    } else {
        op = QStringLiteral("cancel");
        billNo = pickOne(Bills(db, SalesBill::StateSettled, QStringLiteral("AND COALESCE(HSDNO, '') = ''")));
        if (billNo.isEmpty() || !c.run({QStringLiteral("open"), billNo})) return;
        ok = c.run({QStringLiteral("cancel")});
    }
    if (c.desk.bill() && billNo.isEmpty()) billNo = c.desk.bill()->billNo();
    say(op + (ok ? QStringLiteral(" OK ") : QStringLiteral(" NO ")) + billNo + QStringLiteral(" | ") +
        c.msg.shown.join(QStringLiteral(" | ")));
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2 && !(args.size() == 5 && args[2] == QLatin1String("--stress"))) {
        std::fprintf(stderr, "usage: counter_driver <shop folder> [--stress <seconds> <seed>]\n");
        return 2;
    }
    TDM dm;
    if (!DriverShop::Connect(dm, args[1])) return 1;
    dm.LoadSysParams();
    dm.ReceiptPrintMode = QStringLiteral("2"); // the settings may ask for one
    Counter counter(dm.db());

    if (args.size() == 5) {
        QRandomGenerator random(args[4].toUInt());
        QDeadlineTimer deadline(qint64(args[3].toDouble() * 1000));
        for (int serial = 0; !deadline.hasExpired(); ++serial) stressStep(counter, dm.db(), random, serial);
        say(QStringLiteral("done"));
        return 0;
    }

    QTextStream in(stdin);
    for (QString line; in.readLineInto(&line);) {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.value(0) == QLatin1String("quit")) break;
        counter.msg.shown.clear();
        const bool ok = counter.run(words);
        say((ok ? QStringLiteral("OK ") : QStringLiteral("NO ")) + counter.state() + QStringLiteral(" | ") +
            counter.msg.shown.join(QStringLiteral(" | ")));
    }
    return 0;
}
