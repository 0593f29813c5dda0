// The recalculation driver of the kill test: recomputes the front-desk
// commissions of a period on a shop and prints "done total" on its own line
// after each write has committed. The test kills it at random moments.
//
//   recalc_driver <shop folder> <from yyyy-MM-dd> <to yyyy-MM-dd>
#include "cashier/CommissionRecalc.h"
#include "core/Errors.h"
#include "support/DriverShop.h"

#include <QCoreApplication>
#include <QDate>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: recalc_driver <shop folder> <from> <to>\n");
        return 2;
    }
    TDM dm;
    if (!DriverShop::Connect(dm, QString::fromLocal8Bit(argv[1]))) return 1;
    const QDate from = QDate::fromString(QString::fromLatin1(argv[2]), Qt::ISODate);
    const QDate to = QDate::fromString(QString::fromLatin1(argv[3]), Qt::ISODate);
    try {
        CommissionRecalc::Run(dm.db(), from, to, [](int done, int total) {
            std::printf("%d %d\n", done, total);
            std::fflush(stdout);
        });
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
