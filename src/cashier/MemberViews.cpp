/*
 * Supplies the member dialogs with their list columns, the queries behind them, the member photo
 * and the switch for the prompt sound. For most lists a setup function defines the columns and a
 * matching loader runs the query, so the field names in one must agree with the column names and
 * aliases in the other. The loaders fetch every row at once, because the functions that turn a row
 * number into a code or bill number accept loaded rows only. The card chooser works by card
 * number, while counts, photo and history go by member code.
 */
#include "cashier/MemberViews.h"

#include "core/Database.h"
#include "core/ListModel.h"
#include "core/ShopFolder.h"
#include "members/CardPassword.h"
#include "members/MemberSearch.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>

namespace MemberViews {

namespace {
// Adds a column sum, so it suits amounts that can be added up. Balances and debts are built from
// ListColumn::Money directly, without the sum. Field names are read as Latin-1 and titles as
// UTF-8, so Chinese text may go only into the title.
ListColumn Money(const char *field, const char *title, int width = 80)
{
    return ListColumn::Money(QString::fromLatin1(field), QString::fromUtf8(title), width).ro().sum();
}

ListColumn Text(const char *field, const char *title, int width = 80)
{
    return ListColumn::Text(QString::fromLatin1(field), QString::fromUtf8(title), width).ro();
}

QString RowText(const ListModel &model, int row, const QString &field)
{
    // A row of -1, as for no selection, and a row past the loaded ones both give an empty text.
    if (row < 0 || row >= model.rowCountLoaded()) return {};
    return model.value(row, field).toString();
}
} // namespace

// ---- card chooser ---------------------------------------------------------------------

void SetupCardChoice(ListModel &model)
{
    // The keys are integers here because KZ holds a number; the bill states further down use text
    // keys.
    auto kinds = std::make_shared<PickList>(
        QList<PickList::Item>{{0, QStringLiteral("主卡")}, {1, QStringLiteral("附属卡")}});
    model.setColumns({Text("CARDNO", "会员卡号", 110), Text("NAME", "会员姓名", 80),
                      ListColumn::Pick(QStringLiteral("SEX"), QStringLiteral("性别"), MemberSearch::SexPick(), 40).ro(),
                      Text("TEL", "电话", 100), Text("KNAME", "会员卡名称", 100),
                      ListColumn::Money(QStringLiteral("KYE"), QStringLiteral("卡余额"), 80).ro(),
                      ListColumn::Pick(QStringLiteral("KZ"), QStringLiteral("卡种"), kinds, 60).ro()});
    model.rowColor = [](const ListRow &row) {
        // A null KZ reads as 0 and is shown like a main card.
        return row.get(QStringLiteral("KZ")).toInt() == 1 ? QColor(Qt::red) : QColor();
    };
}

// The number is bound three times: for the empty test, for the card itself and for the cards
// naming it in ZCARDNO. Without the empty test, a blank number would match cards whose number is
// blank. Starting from an affiliated card lists that card, but not its main card.
void LoadCardChoice(ListModel &model, const QString &cardNo)
{
    // The card type by its name; a type no longer in the list by its code.
    model.setQuery(QStringLiteral("SELECT K.ID, K.CARDNO, K.NAME, K.SEX, K.TEL, COALESCE(C.NAME, K.HYCARD) AS KNAME, "
                                  "K.KYE, K.KZ FROM BASE_KH K LEFT JOIN BASE_CARD C ON C.BM = K.HYCARD "
                                  "WHERE ? <> '' AND (K.CARDNO = ? OR (K.KZ = 1 AND K.ZCARDNO = ?)) "
                                  "ORDER BY K.KZ, K.ID"),
                   {cardNo, cardNo, cardNo});
    // ChosenCardNo checks against rowCountLoaded, so a row not yet fetched would count as not
    // chosen.
    model.fetchAll();
}

QString ChosenCardNo(const ListModel &model, int row, const QString &cardNo)
{
    // With no row chosen, the caller carries on with the number it already had.
    if (row < 0 || row >= model.rowCountLoaded()) return cardNo;
    return model.value(row, QStringLiteral("CARDNO")).toString();
}

// ---- count-item chooser -------------------------------------------------------------------

void SetupCountChoice(ListModel &model)
{
    // The column is bound to the code JCXM and only its display is computed, so the code remains
    // the field that CountItemCode asks for.
    ListColumn item = Text("JCXM", "计次项目", 160);
    // The service by its name; one no longer in the list by its code.
    item.compute = [](const ListRow &row) -> QVariant {
        const QString name = row.get(QStringLiteral("FNAME")).toString();
        return name.isEmpty() ? row.get(QStringLiteral("JCXM")) : QVariant(name);
    };
    model.setColumns({item, Text("YC", "可用次数", 70), ListColumn::Money(QStringLiteral("JG"), QStringLiteral("单价")).ro()});
}

void LoadCountChoice(ListModel &model, const QString &memberCode)
{
    // The query belongs to CardPassword; the columns above need it to deliver JCXM, FNAME, YC and
    // JG.
    CardPassword::LoadCounts(model, memberCode);
    model.fetchAll();
}

QString CountItemCode(const ListModel &model, int row)
{
    return RowText(model, row, QStringLiteral("JCXM"));
}

// ---- photo ------------------------------------------------------------------------------

QByteArray ReadPhoto(const QSqlDatabase &db, const QString &memberCode)
{
    // Without a code there is no member to look up, so the query is spared.
    if (memberCode.isEmpty()) return {};
    SqlQuery q(db, QStringLiteral("SELECT PIC FROM BASE_KH WHERE BM = ?"));
    q.add(memberCode).exec();
    // A missing member and a member with a null PIC both come back as an empty array, so callers
    // cannot tell them apart.
    return q.next() ? q.value(0).toByteArray() : QByteArray();
}

// ---- history ----------------------------------------------------------------------------

void SetupHistoryBills(ListModel &model)
{
    // Both states have a text although LoadHistoryBills selects "1002" alone.
    auto states = PickList::Fixed({{QStringLiteral("1001"), QStringLiteral("未结")},
                                   {QStringLiteral("1002"), QStringLiteral("已结")}});
    // The first column carries the footer label for the sums that the Money columns show.
    model.setColumns({Text("DNO", "流水单号码", 150).foot(QStringLiteral("合计")),
                      ListColumn::Pick(QStringLiteral("DSTATUS"), QStringLiteral("单据状态"), states, 60).ro(),
                      Money("M_HJ", "合计"), Money("M_YH", "优惠"), Money("M_YS", "应收"), Text("RU_MAN", "操作员", 70),
                      Text("RU_DATE", "下单时间", 140), Money("M_MD", "免单"), Money("M_XY", "银行卡消费"),
                      Money("M_DJ", "代金券消费"), Money("M_JF", "积分消费"), Money("M_DX", "积分低现"),
                      Money("M_KQ", "欠款")});
}

void LoadHistoryBills(ListModel &model, const QString &memberCode)
{
    // The code is bound twice, once for the empty test and once for the match, so a blank code
    // cannot pick up bills with a blank KH_ID. The KH_TYPE condition keeps out bills of other
    // customer types whose KH_ID happens to be equal.
    model.setQuery(QStringLiteral("SELECT ID, DNO, DSTATUS, M_HJ, M_YH, M_YS, RU_MAN, RU_DATE, M_MD, M_XY, M_DJ, M_JF, "
                                  "M_DX, M_KQ FROM XS_DAN WHERE DSTATUS = '1002' AND KH_TYPE = '1001' AND ? <> '' "
                                  "AND KH_ID = ? ORDER BY DNO"),
                   {memberCode, memberCode});
    model.fetchAll();
}

QString HistoryBillNo(const ListModel &model, int row)
{
    return RowText(model, row, QStringLiteral("DNO"));
}

void SetupHistoryServiceLines(ListModel &model)
{
    // The three staff columns share one title and differ by field alone, so the query must deliver
    // MAN1, MAN2 and MAN3 separately.
    model.setColumns({Text("ITEMNAME", "服务项目名称", 140), Text("CP_COU", "数量", 50),
                      ListColumn::Money(QStringLiteral("CP_JG"), QStringLiteral("单价(元)"), 70).ro(),
                      Text("CP_YH", "折扣", 50), ListColumn::Money(QStringLiteral("CP_HJ"), QStringLiteral("合计(元)"), 70).ro(),
                      Text("MAN1", "提成", 70), Text("MAN2", "提成", 70), Text("MAN3", "提成", 70)});
}

void SetupHistoryJournal(ListModel &model)
{
    // Transfers in and out (8 and 9) have texts too, though LoadHistoryJournal selects only 1 and
    // 4.
    auto operations = std::make_shared<PickList>(QList<PickList::Item>{
        {1, QStringLiteral("开卡")}, {4, QStringLiteral("存款")}, {8, QStringLiteral("转入")}, {9, QStringLiteral("转出")}});
    // KYE and KQKM carry no sum, since adding up the balances of successive entries would mean
    // nothing; the three amounts paid in do.
    model.setColumns({ListColumn::Date(QStringLiteral("MDATE"), QStringLiteral("日期"), 90).ro(),
                      ListColumn::Pick(QStringLiteral("KST"), QStringLiteral("操作"), operations, 50).ro(),
                      ListColumn::Money(QStringLiteral("KYE"), QStringLiteral("卡余额")).ro(), Text("KYC", "卡余次", 60),
                      Text("KJF", "卡积分", 60), Money("KCK", "卡存款"), Money("SCK", "现金付款"), Money("SXY", "银行卡付款"),
                      ListColumn::Money(QStringLiteral("KQKM"), QStringLiteral("欠款")).ro(), Text("MAN1", "销售1", 70),
                      Text("MAN2", "销售2", 70), Text("MAN3", "销售3", 70), Text("OPT_MAN", "操作员", 70),
                      Text("SM", "备注", 140)});
}

// The sellers are joined three times with LEFT JOIN, so an entry with fewer than three sellers, or
// none, still appears with empty names. The order goes by ID descending and not by MDATE.
void LoadHistoryJournal(ListModel &model, const QString &memberCode)
{
    // Sellers by name, those who have left included.
    model.setQuery(QStringLiteral("SELECT L.ID, L.MDATE, L.KST, L.KYE, L.KYC, L.KJF, L.KCK, L.SCK, L.SXY, L.KQKM, "
                                  "Y1.NAME AS MAN1, Y2.NAME AS MAN2, Y3.NAME AS MAN3, L.OPT_MAN, L.SM FROM KHCARD_LOG L "
                                  "LEFT JOIN BASE_YG Y1 ON Y1.BM = L.SALE_MAN "
                                  "LEFT JOIN BASE_YG Y2 ON Y2.BM = L.SALE_MAN2 "
                                  "LEFT JOIN BASE_YG Y3 ON Y3.BM = L.SALE_MAN3 "
                                  "WHERE L.KST IN (1, 4) AND ? <> '' AND L.BM = ? ORDER BY L.ID DESC"),
                   {memberCode, memberCode});
    model.fetchAll();
}

// ---- the card-password prompt's sound ---------------------------------------------------

bool PromptSoundOn()
{
    // Anything other than exactly "1" counts as off, including a missing entry.
    return ReadIni(QStringLiteral("SYS"), QStringLiteral("TTS"), QStringLiteral("0")) == QLatin1String("1");
}

void SetPromptSoundOn(bool on)
{
    // Writes the same two values that PromptSoundOn compares with, so the pair must change
    // together.
    WriteIni(QStringLiteral("SYS"), QStringLiteral("TTS"), on ? QStringLiteral("1") : QStringLiteral("0"));
}

QString PromptSoundFile()
{
    // Built from the program's folder and not the working directory, which depends on how the
    // program was started. Whether the file exists is not checked here.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("pwd.wav"));
}

} // namespace MemberViews
