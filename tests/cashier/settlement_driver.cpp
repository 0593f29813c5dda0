// The settlement driver of the crash test: settles bills on a shop one after
// the other, for ever, and prints each bill number on its own line once its
// settlement committed. The crash test kills it at random moments.
//
//   settlement_driver <shop folder> <seed>
//
// Every bill is drawn from the seed: the stored-value member K100 (a cut paid
// from counts, a perm) or a walk-in, a shampoo or two, half a tube of dye,
// and every third bill held on a free bed first, so that a kill can also
// leave a held bill behind.
#include "cashier/CashierDesk.h"
#include "cashier/PaymentModel.h"
#include "core/Database.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "support/CashierRows.h"
#include "support/DriverShop.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <cstdio>

namespace {
// Questions are answered yes; warnings go to the error output.
class DriverMsg final : public Msg
{
public:
    void info(const QString &) override {}
    void warning(const QString &text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    bool ask(const QString &) override { return true; }
};

// The payment as the dialog first splits it, confirmed.
class DriverPrompts final : public CashierPrompts
{
public:
    bool PickHeldBill(QString *, QDate *) override { return false; }
    bool PrintTicket(const TicketJob &) override { return false; }
    bool TakePayment(PaymentModel &payment) override { return payment.Confirm({}); }
};
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: settlement_driver <shop folder> <seed>\n");
        return 2;
    }
    QRandomGenerator random(QByteArray(argv[2]).toUInt());
    TDM dm;
    if (!DriverShop::Connect(dm, QString::fromLocal8Bit(argv[1]))) return 1;
    DriverMsg msg;
    Msg::install(&msg);
    DriverPrompts prompts;
    CashierDesk desk(dm.db(), prompts);
    for (;;) {
        desk.BtnNewClick();
        if (!desk.bill()) return 1;
        if (random.bounded(2) == 0) {
            desk.setCardEntry(CashierRows::StoredValueCard);
            if (!desk.IdentifyMember()) return 1;
            desk.AppendService(CashierRows::Cut); // paid from counts
        }
        const int perm = desk.AppendService(CashierRows::Perm);
        const int bottles = int(random.bounded(3));
        for (int i = 0; i < bottles; ++i) desk.AppendProduct(CashierRows::Shampoo);
        if (desk.AppendConsumable(perm, CashierRows::Dye))
            desk.SetConsumableCell(int(desk.bill()->consumables().size()) - 1, QStringLiteral("CP_COU"),
                                   QStringLiteral("0.5"), perm);
        if (random.bounded(3) == 0) {
            const QVariant bed = Db::Scalar(dm.db(), QStringLiteral("SELECT MIN(ID) FROM BASE_CWSP WHERE LB = 1 AND ST = 0"));
            if (!bed.isNull()) {
                desk.bill()->head().set("CWID", bed.toLongLong());
                if (!desk.Btn_GdClick()) return 1;
            }
        }
        const QString no = desk.bill()->billNo();
        if (!desk.Btn_JSClick()) return 1;
        std::printf("%s\n", qPrintable(no));
        std::fflush(stdout);
    }
}
