#pragma once
#include "core/GridData.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <optional>

class ListModel;

// The body-care records of a customer: the body measurements taken with a
// bill (XS_MT), a member's health file (BASE_KH_JKDA, one per member code)
// and the member's skin tests with their care plan (PFJC_DAN).
namespace BodyRecords {
inline const QString SavedHealthText = QStringLiteral("保存完毕");

// ---- body measurements ---------------------------------------------------------------
// Prepares a list of XS_MT: type, name (read-only), phone, sex, chest,
// waist, hips, weight and date; new rows as walk-ins dated now; edits kept
// until saved. The cashier's dialog uses the same list for its one row.
void SetupBodyList(ListModel &model);
// Lists the rows whose phone or card number equals the value. Returns the
// message: "查询条件不能为空" for an empty value (the list stays as it
// was), "没有查到顾客" when nothing was found, else empty. Raises DbError.
QString FindBodyRecords(ListModel &model, const QString &value);

// ---- the member of a health file or skin test --------------------------------------------
// An active card (KKH_V with KST 1) and its member, as the member panel shows it.
struct Member
{
    QString code;       // HBM
    QString name;       // HNAME
    QString sex;        // WSEX
    QString tel;        // TEL
    QString idCard;     // IDCARD
    QString cardName;   // KNAME
    QString cardNo;     // CARDNO
    QString occupation; // name of ZY in dictionary kind 11
    QDate registered;   // MDATE
};
// The member of an active card with that number; none for a lost, unused or
// unknown card. Raises DbError.
std::optional<Member> FindActiveMember(const QSqlDatabase &db, const QString &cardNo);

// ---- health file -----------------------------------------------------------------------
struct HealthField
{
    QString field;
    QString caption;
    int dlb = 0; // 0: typed text
};
// T1..T20 in order with their captions and dictionary kinds.
QList<HealthField> HealthFields();
// Prepares the health-file list of one member and loads the member's row,
// if any; a row made later takes the member code. Raises DbError.
void LoadHealthFile(ListModel &model, const QString &memberCode);
// Sets a field of the member's health file, making the row first when the
// member has none. Returns the row.
int SetHealthField(ListModel &model, const QString &field, const QVariant &value);

// ---- skin tests --------------------------------------------------------------------------
// Prepares the skin-test list: name (read-only), part and finding (chosen
// by name from their dictionary kinds) and date; edits kept until saved.
void SetupSkinTests(ListModel &model, std::shared_ptr<PickList> parts, std::shared_ptr<PickList> findings);
// Lists the member's tests by date; a test added later takes the member's
// code and name and the date now. Raises DbError.
void LoadSkinTests(ListModel &model, const Member &member);
// The care plan with one more line "[建议]:" + advice + " [推荐产品]:" + product.
QString AppendCarePlan(const QString &plan, const QString &advice, const QString &product);
} // namespace BodyRecords
