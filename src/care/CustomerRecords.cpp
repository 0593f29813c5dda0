/*
 * Holds the customer part that several kinds of record share: cleaning typed input, finding a
 * member by card and keeping the record of one bill. For a bill, OpenBillRecord loads or appends
 * the row and fills in the customer, and SaveBillRecord later stamps the bill number and saves.
 * EditingOf tells which customer fields of a row may be changed.
 */
#include "care/CustomerRecords.h"

#include "core/Database.h"
#include "core/ListModel.h"


namespace CustomerRecords {

QString CleanInput(const QString &text)
{
    // Blanks are removed everywhere, not just at the ends: "138 0013" becomes "1380013".
    QString out = text;
    out.remove(QLatin1Char(' '));
    out.remove(QChar(0x3000)); // a full-width blank
    out.remove(QLatin1Char('\''));
    return out;
}

std::shared_ptr<PickList> CustomerTypes()
{
    return PickList::Fixed({{Member, QStringLiteral("会员")}, {WalkIn, QStringLiteral("散客")}});
}

std::shared_ptr<PickList> Sexes()
{
    return PickList::Fixed({{QStringLiteral("1001"), QStringLiteral("男")}, {QStringLiteral("1002"), QStringLiteral("女")}});
}

std::optional<Customer> MemberOfCard(const QSqlDatabase &db, const QString &cardNo)
{
    // An empty number would otherwise match a customer stored with an empty CARDNO.
    if (cardNo.isEmpty()) return std::nullopt;
    SqlQuery q(db, QStringLiteral("SELECT NAME, TEL, SEX FROM BASE_KH WHERE CARDNO = ? ORDER BY ID LIMIT 1"));
    q.add(cardNo).exec();
    if (!q.next()) return std::nullopt;
    return Customer{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}

bool TakeMember(ListModel &model, int r, const QString &cardNo)
{
    // The card number is set before the look-up, so it stays in the row even when no member is
    // found.
    model.setValue(r, QStringLiteral("KH_CARDNO"), cardNo);
    const auto member = MemberOfCard(model.database(), cardNo);
    if (!member) return false;
    model.setValue(r, QStringLiteral("KH_NAME"), member->name);
    model.setValue(r, QStringLiteral("KH_TEL"), member->tel);
    model.setValue(r, QStringLiteral("KH_SEX"), member->sex);
    return true;
}

CustomerEditing EditingOf(const ListModel &model, int r)
{
    // The row must exist, be the one in edit and still be new; otherwise both flags stay false.
    if (r < 0 || r >= model.rowCountLoaded() || model.editingRow() != r) return {};
    const ListRow &row = model.row(r);
    if (row.state() != ListRow::State::New) return {};
    const bool member = row.get(QStringLiteral("KH_TYPE")).toString() == Member;
    // Any type other than Member, an empty one included, opens the walk-in fields.
    return {!member, member};
}

int OpenBillRecord(ListModel &model, const QString &table, const BillCustomer &customer, bool *memberMissing)
{
    if (memberMissing) *memberMissing = false;
    // A table name cannot be bound as a value, so it is put into the text and must be one of the
    // fixed names; the bill number is bound.
    model.setQuery(QStringLiteral("SELECT * FROM %1 WHERE SDNO = ? ORDER BY ID").arg(table), {customer.BillNo});
    model.fetchAll();
    const int r = model.rowCountLoaded() > 0 ? 0 : model.append();
    model.setValue(r, QStringLiteral("KH_TYPE"), customer.CustType);
    if (customer.CustType != Member) {
        model.setValue(r, QStringLiteral("KH_NAME"), customer.CustName);
        model.setValue(r, QStringLiteral("KH_SEX"), customer.CustSex);
        model.setValue(r, QStringLiteral("KH_TEL"), customer.CustTel);
    } else if (!TakeMember(model, r, customer.CardNo) && memberMissing) {
        *memberMissing = true;
    }
    return r;
}

bool SaveBillRecord(ListModel &model, int r, const QString &billNo)
{
    if (r < 0 || r >= model.rowCountLoaded()) return false;
    // SDNO is the field OpenBillRecord searches by, so this stamp lets the record be found again
    // for its bill.
    model.setValue(r, QStringLiteral("SDNO"), billNo);
    return model.save();
}

} // namespace CustomerRecords
