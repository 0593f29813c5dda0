// The staff dialogs that keep lists saved with one button (wage items,
// attendance corrections, commission rates): closing with changes not saved
// asks first; Cancel, the default button, keeps the dialog and the changes,
// OK closes and drops them. Nothing is written either way.
#include "core/ListModel.h"
#include "core/forms/ListGrid.h"
#include "staff/forms/Unit_BASE_YGTCSET.h"
#include "staff/forms/Unit_GZXM.h"
#include "staff/forms/Unit_KQ_MOD.h"
#include "support/TestShop.h"

#include <QComboBox>
#include <memory>

namespace {
// The first column of the list a user can type into.
QString editableField(const ListModel &model)
{
    // Editability is asked of row 0, so the list must have at least one row; the caller goes this
    // way only when rowCount() is not 0.
    for (int c = 0; c < model.columnCount(); ++c)
        if (model.flags(model.index(0, c)) & Qt::ItemIsEditable) return model.columns()[c].field;
    // An empty name means no column can be edited; the caller fails the test on it.
    return {};
}

} // namespace

// Runs one scenario over five lists in three dialogs. The fixture gives the lists something to
// show, the chosen branch yields the dialog, its model and the table behind it, and the shared
// tail changes a value, closes the window and compares screen, model and table with what the
// answer should leave.
class TestStaffDialogsClosing : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void closingAsks_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("typed"); // "change" or "nothing"
        QTest::addColumn<bool>("drop");
        for (const char *dialog : {"wage items", "punches", "leaves", "commission items", "cash rates"}) {
            for (const bool drop : {false, true})
                QTest::addRow("%s, %s", dialog, drop ? "OK" : "Cancel") << QString::fromLatin1(dialog) << "change" << drop;
            // With nothing typed the window must close without a question. drop is true here
            // because the final checks derive the expected state from it: window hidden, no
            // changes pending.
            QTest::addRow("%s, nothing typed", dialog) << QString::fromLatin1(dialog) << "nothing" << true;
        }
    }
    void closingAsks()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, typed);
        QFETCH(bool, drop);
        TestShop shop;
        ScriptedMsg msg;
        // The punch and the leave below are dated on this same day, and the test sets no query
        // dates itself, so moving the clock means moving those rows too.
        FixedClock clock("2026-03-05 20:00:00");
        shop.exec(QStringLiteral("INSERT INTO BASE_YG (BM, NAME, KQK, YST) VALUES ('E1', '张三', 'K001', '1001')"));
        shop.exec(QStringLiteral("INSERT INTO YG_KQ_REPORT (YBM, BC, SXB, WDATE, CDZT, QKTYPE, FTM, FKM) VALUES "
                                 "('E1', 1002, 1, '2026-03-05 09:05:00', 1, 1, 5, -50)"));
        shop.exec(QStringLiteral("INSERT INTO YG_KQ_REPORT_JQ (YBM, BC, STDATE, EDDATE, FKM) VALUES "
                                 "('E1', 9006, '2026-03-05 09:00:00', '2026-03-05 18:00:00', -100)"));
        shop.exec(QStringLiteral("INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES ('A', '洗护', 1)"));
        shop.exec(QStringLiteral("INSERT INTO BASE_FW (BM, NAME, FLB, FJG, FCB, FCBFS) VALUES ('1', '洗发', 'A', 20, 0, '1001')"));
        shop.exec(QStringLiteral("INSERT INTO BASE_DICT (BM, NAME, DLB) VALUES ('1000', '发型师', 5)"));

        // Owns the dialog, while model is borrowed from it and lives only as long. Being declared
        // after shop, the window is destroyed before the shop.
        std::unique_ptr<QDialog> window;
        ListModel *model = nullptr;
        QString table;
        if (dialog == QLatin1String("wage items")) {
            auto *w = new TForm_GZXM;
            window.reset(w);
            model = w->model();
            table = QStringLiteral("BASE_GZXM");
        } else if (dialog == QLatin1String("punches") || dialog == QLatin1String("leaves")) {
            auto *w = new TForm_KQ_MOD;
            window.reset(w);
            const bool punches = dialog == QLatin1String("punches");
            // The employee has to be chosen before the query runs; findData looks for the code E1,
            // not the displayed name.
            QComboBox *employee = punches ? w->punchEmployeeBox() : w->leaveEmployeeBox();
            employee->setCurrentIndex(employee->findData(QStringLiteral("E1")));
            if (punches) w->queryPunches();
            else w->queryLeaves();
            model = punches ? w->punches() : w->leaves();
            table = punches ? QStringLiteral("YG_KQ_REPORT") : QStringLiteral("YG_KQ_REPORT_JQ");
        } else {
            auto *w = new TForm_BASE_YGTCSET;
            window.reset(w);
            // The cast gives both arms of the conditional the same pointer type.
            model = dialog == QLatin1String("cash rates") ? static_cast<ListModel *>(w->cashRates())
                                                           : w->upperGrid(TForm_BASE_YGTCSET::ServicePage)->model();
            table = dialog == QLatin1String("cash rates") ? QStringLiteral("YG_TC_SET") : QStringLiteral("BASE_FW");
        }
        window->show();
        // The window has to be really shown first, since isVisible() is later used to tell a
        // closed dialog from one kept open.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Reads whole rows, so a write to any column of the table would show up, not just to the
        // one changed here.
        const auto stored = [&shop, &table] { return shop.rowsText(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(table)); };
        const QString before = stored();
        if (typed == QLatin1String("change")) {
            if (model->rowCount() == 0) {
                QVERIFY(model->append() >= 0); // a list with no rows yet: a row added
            } else {
                const QString field = editableField(*model);
                QVERIFY(!field.isEmpty());
                model->setValue(0, field, QStringLiteral("7"));
            }
            // Makes sure the change was registered; otherwise the missing question would be blamed
            // on the closing code.
            QVERIFY(model->hasPendingChanges());
        }
        // The answer has to be in place before reject(), because the question is asked and
        // answered inside that call.
        msg.answer(drop);
        // QDialog sends both Esc and the window's close button through reject(), so this one call
        // stands for those ways out.
        window->reject();
        if (typed == QLatin1String("nothing")) QVERIFY(msg.shown.isEmpty());
        else QCOMPARE(msg.onlyDiscardQuestion(), QStringLiteral("修改还没有保存，是否放弃修改并退出？"));
        // After Cancel the window is still visible and the change still pending; after OK both are
        // false. The table equals its first copy in either case.
        QCOMPARE(window->isVisible(), !drop);
        QCOMPARE(model->hasPendingChanges(), !drop);
        QCOMPARE(stored(), before);
    }
};

SALON_TEST_MAIN(TestStaffDialogsClosing)
#include "tst_staff_dialogs_closing.moc"
