#pragma once
#include "core/GridData.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <optional>

class ListModel;
class ListRow;

// What the perm, dye and body records share: the customer part of a record
// (type, card, name, sex, phone), the member lookup by card number, the
// record the cashier keeps for one bill, and the photo read from a file.
namespace CustomerRecords {
inline const QString Member = QStringLiteral("1001");
inline const QString WalkIn = QStringLiteral("1002");
inline const QString NoMemberText = QStringLiteral("此会员并不存在");
inline const QString SavedText = QStringLiteral("保存完成");

// A typed card number or phone without its blanks and single quotes.
QString CleanInput(const QString &text);

// "1001" 会员, "1002" 散客 and "1001" 男, "1002" 女.
std::shared_ptr<PickList> CustomerTypes();
std::shared_ptr<PickList> Sexes();

// The member of a card (BASE_KH.CARDNO, case ignored). Raises DbError.
struct Customer
{
    QString name, tel, sex;
};
std::optional<Customer> MemberOfCard(const QSqlDatabase &db, const QString &cardNo);

// Copies the member of the card into the row in edit (KH_CARDNO, KH_NAME,
// KH_TEL, KH_SEX). False, and nothing changed but the card number, when no
// member has that card. Raises DbError.
bool TakeMember(ListModel &model, int r, const QString &cardNo);

// Which customer boxes a record lets the user change: only a new record
// still in edit (not yet posted) does, and then its type decides between the
// walk-in's own boxes (name, sex, phone, QQ) and the member's card number
// with its look-up.
struct CustomerEditing
{
    bool walkInFields = false;
    bool cardFields = false;
};
CustomerEditing EditingOf(const ListModel &model, int r);

// The inputs the cashier gives a record dialog for its current bill.
struct BillCustomer
{
    QString BillNo, CustName, CardNo, CustSex, CustType, CustTel;
};

// Opens the record of a bill in `table` (KH_TF_ZL, KH_RF_ZL or XS_MT), whose
// model was set up by its kind (new rows filled by initNew): loads the rows
// of the bill and puts the first in edit, or appends a new one; then takes
// the customer: a member's card number and the member row of that card, or a
// walk-in's name, sex and phone as given. Returns the row; *memberMissing is
// set when the card has no member. Raises DbError.
int OpenBillRecord(ListModel &model, const QString &table, const BillCustomer &customer, bool *memberMissing);
// Stamps the bill number on the row and writes the list. False when refused.
bool SaveBillRecord(ListModel &model, int r, const QString &billNo);

} // namespace CustomerRecords
