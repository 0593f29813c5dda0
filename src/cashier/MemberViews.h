#pragma once
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

class ListModel;

// What the cashier's member dialogs read: the cards to choose among, the
// member's count items, the photo, and the member's history of settled bills
// and card journal. Reads only; the one setting written is Set.ini [SYS] TTS.
namespace MemberViews {

// ---- card chooser ---------------------------------------------------------------------

// Columns of the chooser: card number, name, sex, phone, card type by name,
// balance and "主卡"/"附属卡"; affiliated cards in red.
void SetupCardChoice(ListModel &model);
// The card itself and the cards affiliated to it (KZ 1, ZCARDNO the card),
// the card first. An empty number lists nothing. Raises DbError.
void LoadCardChoice(ListModel &model, const QString &cardNo);
// The number the chooser returns: the chosen row's card number, or
// `cardNo` unchanged when no row is chosen.
QString ChosenCardNo(const ListModel &model, int row, const QString &cardNo);

// ---- count-item chooser -------------------------------------------------------------------

// Columns: "计次项目" (the service by name), "可用次数", "单价".
void SetupCountChoice(ListModel &model);
// Every count row of the member, those used up included. Raises DbError.
void LoadCountChoice(ListModel &model, const QString &memberCode);
// The service code of a row; empty when there is no such row.
QString CountItemCode(const ListModel &model, int row);

// ---- photo ------------------------------------------------------------------------------

// The member's JPEG photo (BASE_KH.PIC); empty when there is none. Raises DbError.
QByteArray ReadPhoto(const QSqlDatabase &db, const QString &memberCode);

// ---- history ----------------------------------------------------------------------------

// Settled member bills: number (footer "合计"), state, the money columns
// (summed), operator and time.
void SetupHistoryBills(ListModel &model);
// The settled bills (DSTATUS "1002") of the member (KH_TYPE "1001", KH_ID
// the code), by bill number. An empty code lists nothing. Raises DbError.
void LoadHistoryBills(ListModel &model, const QString &memberCode);
// The bill number of a row of the bill list; empty when there is none.
QString HistoryBillNo(const ListModel &model, int row);

// The service lines of a bill: "服务项目名称", "数量", "单价(元)", "折扣",
// "合计(元)" and the three employees under "提成", for BillQuery::LoadLines
// (the product lines use BillQuery::SetupLineList).
void SetupHistoryServiceLines(ListModel &model);

// The card journal: date, operation, balance, counts, points, the three
// amounts (summed), debt, the three sellers by name, operator and remark.
void SetupHistoryJournal(ListModel &model);
// The member's card issues (KST 1) and deposits (KST 4), newest first.
// Raises DbError.
void LoadHistoryJournal(ListModel &model, const QString &memberCode);

// ---- the card-password prompt's sound ---------------------------------------------------

// Set.ini [SYS] TTS: whether the prompt plays its sound ("1"; default "0").
bool PromptSoundOn();
void SetPromptSoundOn(bool on);
// pwd.wav in the program's folder.
QString PromptSoundFile();

} // namespace MemberViews
