/*
 * Describes and loads the records of perms and dyeings, which lie in two tables served by the same
 * code. The kind given by the caller runs through nearly all of it: Table picks the table for the
 * queries, while the captions and Fields supply what differs in wording and columns. Setup
 * prepares the list, LoadAll or Search fills it, and Fields describes the further columns of a
 * record by group.
 */
#include "care/HairRecords.h"

#include "care/CustomerRecords.h"
#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/ListModel.h"

namespace HairRecords {

// The name is put into the SQL text, since a table name can't be bound as a value; it is one of
// these two literals.
QString Table(Kind kind)
{
    return kind == Kind::Perm ? QStringLiteral("KH_TF_ZL") : QStringLiteral("KH_RF_ZL");
}

QString Caption(Kind kind)
{
    return kind == Kind::Perm ? QStringLiteral("烫发资料管理") : QStringLiteral("染发资料管理");
}

QString DateCaption(Kind kind)
{
    return kind == Kind::Perm ? QStringLiteral("烫发日期") : QStringLiteral("染发日期");
}

QString PriceCaption(Kind kind)
{
    return kind == Kind::Perm ? QStringLiteral("烫发价格") : QStringLiteral("染发价格");
}

int RemarksLength(Kind kind)
{
    return kind == Kind::Perm ? 40 : 30;
}

// Both tables call their date column TF_DATE; only its title depends on the kind.
void Setup(ListModel &model, Kind kind)
{
    model.setColumns({
        ListColumn::Text(QStringLiteral("KH_NAME"), QStringLiteral("顾客姓名"), 80).ro(),
        ListColumn::Pick(QStringLiteral("KH_TYPE"), QStringLiteral("顾客类型"), CustomerRecords::CustomerTypes(), 60).ro(),
        ListColumn::Date(QStringLiteral("TF_DATE"), DateCaption(kind), 80).ro(),
    });
    model.setWriteMode(ListModel::WriteMode::Batch);
    model.initNew = [](ListRow &row) {
        row.set(QStringLiteral("KH_TYPE"), CustomerRecords::WalkIn);
        row.set(QStringLiteral("TF_DATE"), DateUtil::NowText());
        // Search asks for ST = 0, so a new record without it would not be found there.
        row.set(QStringLiteral("ST"), 0);
    };
}

// Takes rows of any ST and orders them by ID, where Search keeps to ST 0 and orders by date.
void LoadAll(ListModel &model, Kind kind)
{
    model.setQuery(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(Table(kind)));
}

QString Search(ListModel &model, Kind kind, SearchBy by, const QString &value)
{
    const QString base = QStringLiteral("SELECT * FROM %1 WHERE ST = 0").arg(Table(kind));
    const QString order = QStringLiteral(" ORDER BY TF_DATE, ID");
    if (value.isEmpty()) {
        model.setQuery(base + order);
    } else {
        QString condition;
        // Each condition holds exactly one placeholder, for the single value bound below. A name
        // matches anywhere in KH_NAME, so 李 also finds 小李, while card number and telephone have to
        // be equal.
        switch (by) {
        case SearchBy::CardNo: condition = QStringLiteral(" AND KH_CARDNO = ?"); break;
        case SearchBy::Name: condition = QStringLiteral(" AND instr(KH_NAME, ?) > 0"); break;
        case SearchBy::Tel: condition = QStringLiteral(" AND KH_TEL = ?"); break;
        }
        model.setQuery(base + condition + order, {value});
    }
    // Loads the remaining rows first, so that the count tested below stands for the whole result.
    model.fetchAll();
    return model.rowCountLoaded() == 0 ? NoCustomerText : QString();
}

QList<Field> Fields(Kind kind)
{
    using T = Field::Type;
    using G = Field::Group;
    // In each entry the number after the type is non-zero for Dict fields only. The last number is
    // the length, which for KH_SM comes from RemarksLength.
    QList<Field> f;
    if (kind == Kind::Perm) {
        f << Field{QStringLiteral("KH_FL"), QStringLiteral("顾客发量"), T::Dict, 31, 0, G::Hair}
          << Field{QStringLiteral("KH_FZ"), QStringLiteral("顾客发质"), T::Dict, 32, 0, G::Hair}
          << Field{QStringLiteral("TFLX"), QStringLiteral("烫发类型"), T::Dict, 35, 0, G::Hair}
          << Field{QStringLiteral("TFCP"), QStringLiteral("烫发剂"), T::Product, 0, 0, G::Hair}
          << Field{QStringLiteral("DXCP"), QStringLiteral("中和定型产品"), T::Product, 0, 0, G::Hair}
          << Field{QStringLiteral("TQCL"), QStringLiteral("烫前处理"), T::Text, 0, 30, G::Hair}
          << Field{QStringLiteral("TZCL"), QStringLiteral("烫中处理"), T::Text, 0, 30, G::Hair}
          << Field{QStringLiteral("THCL"), QStringLiteral("烫后处理"), T::Text, 0, 30, G::Hair}
          << Field{QStringLiteral("DXTM"), QStringLiteral("中和定型时间"), T::Minutes, 0, 4, G::Hair}
          << Field{QStringLiteral("DXTM1"), QStringLiteral("一剂药水定型"), T::Minutes, 0, 4, G::Hair}
          << Field{QStringLiteral("DXTM2"), QStringLiteral("二剂药水定型"), T::Minutes, 0, 4, G::Hair}
          << Field{QStringLiteral("TSM"), QStringLiteral("烫发说明"), T::Text, 0, 30, G::Hair}
          << Field{QStringLiteral("FXXG"), QStringLiteral("发型效果"), T::Dict, 36, 0, G::Wanted}
          << Field{QStringLiteral("TFJD"), QStringLiteral("头发卷度"), T::Dict, 33, 0, G::Wanted}
          << Field{QStringLiteral("YQQT"), QStringLiteral("其他"), T::Text, 0, 30, G::Wanted};
    } else {
        // The three times share one caption, so only their place tells them apart: DXTM follows
        // FGCL, DXTM1 follows FZCL and DXTM2 follows FWCL. Reordering would part a time from its
        // mixture. The perm list uses the same three columns under captions of their own.
        f << Field{QStringLiteral("KH_FS"), QStringLiteral("自然发色"), T::Text, 0, 0, G::Hair}
          << Field{QStringLiteral("KH_BF"), QStringLiteral("白发比例"), T::Text, 0, 0, G::Hair}
          << Field{QStringLiteral("RFLX"), QStringLiteral("染发类型"), T::Dict, 37, 0, G::Hair}
          << Field{QStringLiteral("RFCP"), QStringLiteral("染发产品"), T::Product, 0, 0, G::Hair}
          << Field{QStringLiteral("FGCL"), QStringLiteral("发根配比"), T::Text, 0, 30, G::Hair}
          << Field{QStringLiteral("DXTM"), QStringLiteral("时间："), T::Minutes, 0, 5, G::Hair}
          << Field{QStringLiteral("FZCL"), QStringLiteral("发中配比"), T::Text, 0, 30, G::Hair}
          << Field{QStringLiteral("DXTM1"), QStringLiteral("时间："), T::Minutes, 0, 5, G::Hair}
          << Field{QStringLiteral("FWCL"), QStringLiteral("发尾配比"), T::Text, 0, 30, G::Hair}
          << Field{QStringLiteral("DXTM2"), QStringLiteral("时间："), T::Minutes, 0, 5, G::Hair}
          << Field{QStringLiteral("RSM"), QStringLiteral("染发说明"), T::Text, 0, 30, G::Hair}
          << Field{QStringLiteral("YQQT"), QStringLiteral("其他："), T::Text, 0, 30, G::Hair}
          << Field{QStringLiteral("FXSD"), QStringLiteral("头发色度"), T::Text, 0, 0, G::Wanted}
          << Field{QStringLiteral("FXSDA"), QStringLiteral("头发色调"), T::Text, 0, 0, G::Wanted}
          << Field{QStringLiteral("YQQT"), QStringLiteral("其他："), T::Text, 0, 30, G::Wanted};
    }
    // Appended for either kind, so both tables need these columns.
    f << Field{QStringLiteral("SJ_MAN"), QStringLiteral("设计师"), T::Staff, 0, 0, G::Service}
      << Field{QStringLiteral("ZL_MAN"), QStringLiteral("助理"), T::Staff, 0, 0, G::Service}
      << Field{QStringLiteral("QT_MAN"), QStringLiteral("其他"), T::Staff, 0, 0, G::Service}
      << Field{QStringLiteral("KH_MYD"), QStringLiteral("顾客满意度"), T::Dict, 34, 0, G::Service}
      << Field{QStringLiteral("JTJG"), QStringLiteral("检讨结果"), T::Text, 0, 30, G::Service}
      << Field{QStringLiteral("KH_SM"), QStringLiteral("其他说明"), T::Text, 0, RemarksLength(kind), G::Service};
    return f;
}

QList<PickList::Item> ProductItems(const QSqlDatabase &db)
{
    QList<PickList::Item> items;
    // BM breaks ties between equal names, which keeps their order the same from one load to the
    // next. Products with another BXH than 0 are left out.
    QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT BM, NAME FROM BASE_CP WHERE BXH = 0 ORDER BY NAME COLLATE PINYIN, BM"));
    while (q.next()) items.append({q.value(0).toString(), q.value(1).toString()});
    return items;
}

} // namespace HairRecords
