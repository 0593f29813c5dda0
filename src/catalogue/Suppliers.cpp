/*
 * Builds the supplier dialog's box list and the supplier list's behaviour, and decides which codes
 * are free in BASE_CJ. SetupList() gives a model its columns and two callbacks: new rows draw on
 * NextCode(), and rows about to be written are tested with CodeTaken(), which NextCode() also uses
 * to step past held codes. Check() applies its own rules to dialog input, while Load() only hands
 * the model its query.
 */
#include "catalogue/Suppliers.h"

#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/ListModel.h"

const QList<Suppliers::Box> &Suppliers::DialogBoxes()
{
    // Built once on the first call, so the returned reference stays valid. The boxes marked
    // required, NAME and TEL, are the two that Check() refuses when blank.
    static const QList<Box> boxes = {
        {QStringLiteral("NAME"), QStringLiteral("厂商名称："), true},
        {QStringLiteral("LXMAN"), QStringLiteral("联系人  ："), false},
        {QStringLiteral("TEL"), QStringLiteral("联系电话："), true},
        {QStringLiteral("ADDR"), QStringLiteral("厂商地址："), false},
        {QStringLiteral("CSM"), QStringLiteral("备    注："), false},
        {QStringLiteral("BANKNO"), QStringLiteral("银行账号："), false},
        {QStringLiteral("POSTNO"), QStringLiteral("邮政编码："), false},
        {QStringLiteral("EMAIL"), QStringLiteral("电子邮件："), false},
        {QStringLiteral("FAXNO"), QStringLiteral("传真号码："), false},
    };
    return boxes;
}

QString Suppliers::NextCode(const QSqlDatabase &db)
{
    const QVariant highest = Db::Scalar(db, QStringLiteral("SELECT MAX(ID) FROM BASE_CJ"));
    // MAX over an empty table is NULL, which starts the numbering at 100. After that the number
    // follows the ID: with a highest ID of 1 the next code is 2, not 101.
    qint64 n = highest.isNull() ? 100 : highest.toLongLong() + 1;
    // The first supplier's "100" is met again by the hundredth ID.
    while (CodeTaken(db, QString::number(n), {})) ++n;
    return QString::number(n);
}

bool Suppliers::CodeTaken(const QSqlDatabase &db, const QString &code, const QVariant &id)
{
    // A null id makes the first test true, so every row counts. Otherwise the supplier's own row
    // is left out, and saving it with an unchanged code is no clash.
    return Db::Scalar(db,
                      QStringLiteral("SELECT 1 FROM BASE_CJ WHERE BM = ? COLLATE NOCASE AND (? IS NULL OR ID <> ?) LIMIT 1"),
                      {code.trimmed(), id, id})
        .isValid();
}

CatalogueItems::Refusal Suppliers::Check(const QSqlDatabase &db, const QVariant &id, const QString &code,
                                         const QString &name, const QString &phone)
{
    if (name.trimmed().isEmpty()) return {QStringLiteral("名称不能为空"), QStringLiteral("NAME")};
    if (phone.trimmed().isEmpty()) return {QStringLiteral("联系电话不能为空"), QStringLiteral("TEL")};
    // The dialog has no box for the code, so this refusal points at NAME.
    if (CodeTaken(db, code, id)) return {QStringLiteral("编码重复,请重新录入编码。"), QStringLiteral("NAME")};
    return {};
}

void Suppliers::SetupList(ListModel &model)
{
    model.setWriteMode(ListModel::WriteMode::Batch);
    model.setColumns({
        ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("名称"), 160).ro(),
        ListColumn::Text(QStringLiteral("LXMAN"), QStringLiteral("联系人"), 80).ro(),
        ListColumn::Text(QStringLiteral("TEL"), QStringLiteral("电话"), 110).ro(),
        ListColumn::Text(QStringLiteral("FAXNO"), QStringLiteral("传真号码"), 100).ro(),
        ListColumn::Text(QStringLiteral("EMAIL"), QStringLiteral("电邮地址"), 130).ro(),
        ListColumn::Text(QStringLiteral("ADDR"), QStringLiteral("地址"), 180).ro(),
        ListColumn::Text(QStringLiteral("POSTNO"), QStringLiteral("邮政编码"), 70).ro(),
        ListColumn::Text(QStringLiteral("BANKNO"), QStringLiteral("银行账号"), 160).ro(),
        ListColumn::Text(QStringLiteral("CSM"), QStringLiteral("备注"), 100).ro(),
        ListColumn::Date(QStringLiteral("MDATE"), QStringLiteral("建档日期"), 90).ro(),
    });
    model.deleteQuestion = QStringLiteral("是否要删除此记录 ? ");
    // Both callbacks hold the model by reference and are stored in that same model, so they must
    // not be handed to another one.
    model.initNew = [&model](ListRow &row) {
        row.set(QStringLiteral("BM"), NextCode(model.database()));
        row.set(QStringLiteral("MDATE"), DateUtil::NowText());
    };
    model.check = [&model](const ListRow &row, int r) -> QString {
        const QString code = row.get(QStringLiteral("BM")).toString().trimmed();
        if (code.isEmpty()) return QStringLiteral("编码为空,请录入编码。");
        if (row.get(QStringLiteral("NAME")).toString().trimmed().isEmpty()) return QStringLiteral("名称不能为空");
        // Batch mode leaves edits unwritten, so a code may be held by a listed row that the table
        // does not know yet. Both places are asked.
        if (model.valueTaken(QStringLiteral("BM"), code, r) ||
            CodeTaken(model.database(), code, row.get(QStringLiteral("ID"))))
            return QStringLiteral("编码重复,请重新录入编码。");
        return {};
    };
}

void Suppliers::Load(ListModel &model)
{
    model.setQuery(QStringLiteral("SELECT * FROM BASE_CJ"));
}
