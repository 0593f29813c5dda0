#pragma once
#include "core/GridData.h"
#include "core/ListModel.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

// Stock documents: stock-in (DLB 1, "RK"), stock-out (2, "CK") and
// stocktaking (3, "PD"), a head in JXC_DAN with lines in JXC_CPS linked by
// CP_DNO = RU_DNO. A document is saved unaudited; its audit applies the
// lines to the products' stock on hand (BASE_CP.FKC) and cancelling the audit
// takes them back. Status and stock always change in one transaction. A
// stocktaking never moves stock: its adjustment turns the differences into
// unaudited stock-in and stock-out documents.
namespace StockDocuments {
enum Kind { StockIn = 1, StockOut = 2, Stocktaking = 3 };
inline const QString NotAudited = QStringLiteral("1001");
inline const QString Audited = QStringLiteral("1002");
inline const QString SalesStore = QStringLiteral("1001");
inline const QString ConsumablesStore = QStringLiteral("1002");
// Kinds of the heads the adjustment writes (stock-in "盘盈入库", stock-out "盘亏出库").
inline const QString StocktakingDifference = QStringLiteral("1002");
inline const QString CustomerReturn = QStringLiteral("1004");

// One head as the window edits it.
struct Head
{
    QVariant id; // null while the head is new (not yet written)
    QString RU_DNO;
    int DLB = StockIn;
    QString DSTATUS = NotAudited;
    QString RU_DATE; // stored text "yyyy-MM-dd HH:mm:ss"
    QString RU_DTYPE, RU_CK, RU_OPT, RU_SH, RU_MAN, RU_MEMO, DY_DNO, RK_DNO, CK_DNO;

    // Set by a write that found the document deleted at another machine
    // since it was shown: nothing was written and GoneText was said; the
    // window reads its list again.
    bool gone = false;

    bool isNew() const { return id.isNull(); }
    bool audited() const { return DSTATUS == Audited; }
};
inline const QString GoneText = QStringLiteral("此单据已经被删除。");

// The number label, the window caption and the lines tab of a kind.
QString Caption(Kind kind);      // "产品入库", "产品出库", "库存盘点"
QString NumberLabel(Kind kind);  // "入库单号：", ...
QString LinesTab(Kind kind);     // "入库明细", ...
// The dictionary kind of the document kinds: 13 stock-in, 15 stock-out, 0 none.
int TypeDictionary(Kind kind);

// A new head: the next number of the kind, not audited, kind "1004" for a
// customer return else "1001", the sales store, today, the login name as
// operator. The number is empty when numbering failed.
Head NewHead(Kind kind, bool returnMode);
// The head of a stored row (history list or query).
Head HeadOf(const ListRow &row);

// ---- lists -------------------------------------------------------------------------------
// The code-to-name lists the windows show.
struct Picks
{
    std::shared_ptr<PickList> products = std::make_shared<PickList>();   // "code:name" or "barcode:name"
    std::shared_ptr<PickList> categories = std::make_shared<PickList>(); // product categories
    std::shared_ptr<PickList> units = std::make_shared<PickList>();
    std::shared_ptr<PickList> warehouses = std::make_shared<PickList>();
    std::shared_ptr<PickList> types = std::make_shared<PickList>();      // stock-in or stock-out kinds
    std::shared_ptr<PickList> suppliers = std::make_shared<PickList>();
    std::shared_ptr<PickList> staff = std::make_shared<PickList>();      // "code-name", every employee
    std::shared_ptr<PickList> states = PickList::Fixed({{NotAudited, QStringLiteral("未审核")},
                                                        {Audited, QStringLiteral("已审核")}});
};
// Refills the lists: every product of both stores ordered by code (shown by
// bar code when `SY_INTM` is not "0"), categories, units, warehouses, the
// kinds of the window, suppliers and employees. Raises DbError.
void ReloadPicks(const QSqlDatabase &db, Kind kind, Picks &picks);

// The history list "历史单据": every head of the kind, read-only, unaudited
// ones in fuchsia.
void SetupHistory(ListModel &model, Kind kind, const Picks &picks);
// Every head of the kind ordered by number. Raises DbError.
void LoadHistory(ListModel &model, Kind kind);
// "查询": the heads of the kind with that number (when given) and, when a
// period is given, dated within it (both days included). Raises DbError.
void FindHistory(ListModel &model, Kind kind, const QString &number,
                 const std::optional<std::pair<QDate, QDate>> &period);

// ---- lines ---------------------------------------------------------------------------------
// The lines of one document, pending until the head is written.
class LineModel : public ListModel
{
    Q_OBJECT
public:
    LineModel(const QSqlDatabase &db, Kind kind, const Picks &picks, QObject *parent = nullptr);
    Kind kind() const { return m_kind; }

    // Loads the lines of a document number (every one, in order).
    void load(const QString &number);

    // "增加": appends one line per product code, filled from the product.
    // Returns the last row added, -1 when none.
    int addProducts(const QStringList &codes, const QString &number);
    // A product chosen or typed into a line: sets the code and, when such a
    // product exists, fills the line from it (a stocktaking line takes the
    // product's stock on hand as book stock, whatever the warehouse).
    void chooseProduct(int r, const QString &code, const QString &number);
    // "修改": the line takes another product with quantity, price and amount
    // reset (a stocktaking line takes the product's stock as book stock).
    void replaceProduct(int r, const QString &code, const QString &number);
    // A typed quantity, price or counted quantity: refused (message, the cell
    // becomes 0) unless it is a number of at most 9 characters, a whole one
    // for quantities. Keeps the amount or difference in step.
    void setNumberText(int r, const QString &field, const QString &text);

    // Lines not deleted.
    int lineCount();

    // A typed production date is read as every date cell reads it: a text
    // that is not a date is refused with a word, an emptied cell clears it.

    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
    void fillFromProduct(int r, const QString &code, const QString &number, bool replacing);

    Kind m_kind;
};

// ---- writing -------------------------------------------------------------------------------
// Why the head may not be written (stocktaking: no warehouse, no lines);
// empty when it may.
QString WriteRefusal(const Head &head, LineModel &lines);
// The writes below refuse a stored document that was deleted at another
// machine since it was shown (Head::gone).

// "保存": writes the head (a new one with its ID from the data module's
// numbering) and the pending lines in one transaction. False, with the
// message shown, when refused or when the database failed.
bool Save(Head &head, LineModel &lines);

// "审核": the checks of the kind, the question, then in one transaction the
// head and pending lines, the auditor, the status and, for a stock-in or
// stock-out, the stock of every line with a quantity; "审核完毕". False when
// refused, declined or failed; an audited head is never audited twice.
bool Audit(Head &head, LineModel &lines);
// "取消审核": the question, then in one transaction the auditor, the status
// back to not audited and the stock taken back. False when declined, not
// audited or failed.
bool CancelAudit(Head &head, LineModel &lines);
// "删除": the question, then the lines and the head. Only an unaudited,
// stored document is deleted.
bool Delete(const Head &head);

// "调帐" of an audited stocktaking: its non-zero differences become one
// unaudited stock-in of the surpluses and one stock-out of the shortages
// (kind "1002", source document the stocktaking), whose numbers the
// stocktaking keeps in RK_DNO and CK_DNO; all in one transaction, with the
// messages of each step. A stocktaking adjusted once (shown or stored with
// either number) is refused with AdjustedText, so its differences are
// booked only once. False when refused, without differences or failed.
bool Adjust(Head &stocktaking, LineModel &lines);
inline const QString AdjustedText = QStringLiteral("此盘点单已经调帐。");
// Whether the stocktaking holds the number of a generated stock-in or stock-out.
bool Adjusted(const Head &stocktaking);

// ---- printing ------------------------------------------------------------------------------
// The print texts of the document (names as the history list shows them).
GridTexts PrintTexts(Kind kind, const Head &head, const Picks &picks, const QDate &today);
} // namespace StockDocuments
