// Line entry of the cashier desk: services, products, consumables, the
// staff slots and the ratings. Pricing (LinePricing) and commissions
// (SaleCommission) run as each line changes.
#include "cashier/CashierDesk.h"

#include "cashier/LinePricing.h"
#include "core/Database.h"
#include "core/Errors.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/Pickers.h"
#include "core/TextUtil.h"
#include "core/Unit_DM.h"

#include <cmath>
#include <limits>

// The base answers as a cancelled pick: AddServicesClick stops on false before it reads the list,
// so without an override nothing is added.
bool CashierPrompts::PickServices(const QString &, QStringList *)
{
    return false;
}

// The first argument is 0 when AddProductsClick asks and 900 when AddConsumablesClick does; false
// ends either one with the bill unchanged.
bool CashierPrompts::PickProducts(int, QStringList *)
{
    return false;
}

namespace {
// Compared with KLB of the loaded member row. Bills of such a member take no product lines.
const QString CountCardKind = QStringLiteral("1002");

// Splits a numbered column name into prefix and slot: "TC_MAN2" with prefix "TC_MAN" sets 2, while
// "TC4" with "TC" is refused. On false *slot keeps its former value.
bool Slot(const QString &column, const char *prefix, int *slot)
{
    const QString p = QString::fromLatin1(prefix);
    // The exact length keeps the prefixes apart: "TC_KD1" starts with "TC" too, but has 6
    // characters where "TC" plus one digit has 3.
    if (!column.startsWith(p) || column.size() != p.size() + 1) return false;
    const int n = column.back().digitValue();
    if (n < 1 || n > 3) return false;
    *slot = n;
    return true;
}

// A typed number cell: a number text (IsNumText) of at most 9 characters that
// reads as a number as a whole. Empty is 0.
std::optional<double> CellNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return 0.0;
    if (t.size() > 9 || !IsNumText(t)) return std::nullopt;
    // NaN as the fallback tells an unreadable text from a typed 0.
    const double v = NumTextValue(t, std::numeric_limits<double>::quiet_NaN());
    if (std::isnan(v)) return std::nullopt;
    return v;
}
} // namespace

// Needs both the bill marked as a member's and the member row loaded; with m_member empty the bill
// counts as an ordinary one.
bool CashierDesk::CountCardBill() const
{
    return m_bill && m_bill->head().text("KH_TYPE") == SalesBill::CustomerMember && !m_member.isEmpty() &&
           m_member.value(QStringLiteral("KLB")).toString() == CountCardKind;
}

// Returns the new line's index, or -1 with the bill's lines as before. The line goes in first
// because pricing works on a line by its index, so a failed pricing has to take it out again and
// redo the totals.
int CashierDesk::AppendService(const QString &code)
{
    if (!m_bill || m_bill->state() == SalesBill::State::Settled || code.isEmpty()) return -1;
    m_bill->addLine(SalesBill::Service).set("BM", code);
    const int index = int(m_bill->lines(SalesBill::Service).size()) - 1;
    if (!PriceServiceLine(index, code)) {
        m_bill->removeLine(SalesBill::Service, index);
        m_bill->UpdateTotals();
        return -1;
    }
    return index;
}

int CashierDesk::AppendProduct(const QString &code)
{
    if (!m_bill || m_bill->state() == SalesBill::State::Settled || code.isEmpty()) return -1;
    if (CountCardBill()) {
        ShowWarning(LinePricing::CountCardNoProducts);
        return -1;
    }
    m_bill->addLine(SalesBill::Product).set("BM", code);
    // Also tells below whether pricing already dropped the line: with two lines before, the new
    // index is 2, and a size back at 2 means there is nothing left to remove.
    const int index = int(m_bill->lines(SalesBill::Product).size()) - 1;
    if (!PriceProductLine(index, code)) {
        // A refused line was dropped by the pricing; an unknown item is.
        if (index < m_bill->lines(SalesBill::Product).size()) m_bill->removeLine(SalesBill::Product, index);
        m_bill->UpdateTotals();
        return -1;
    }
    return index;
}

bool CashierDesk::AddServicesClick()
{
    if (!m_bill || m_bill->state() == SalesBill::State::Settled) return false;
    // The picker gets the member's ID only for a count card bill; for other bills it gets an empty
    // text.
    const QString member = CountCardBill() ? m_bill->head().text("KH_ID") : QString();
    QStringList codes;
    if (!m_prompts.PickServices(member, &codes)) return false;
    bool any = false;
    // The append stands left of || on purpose: with "any" first, the codes after the first success
    // would be skipped. One added line is enough for true.
    for (const QString &code : codes) any = AppendService(code) >= 0 || any;
    return any;
}

bool CashierDesk::AddProductsClick()
{
    if (!m_bill || m_bill->state() == SalesBill::State::Settled) return false;
    // Checked before the picker opens, although AppendProduct checks again: otherwise the warning
    // would come once for each picked code.
    if (CountCardBill()) {
        ShowWarning(LinePricing::CountCardNoProducts);
        return false;
    }
    QStringList codes;
    if (!m_prompts.PickProducts(0, &codes)) return false;
    bool any = false;
    for (const QString &code : codes) any = AppendProduct(code) >= 0 || any;
    return any;
}

// Finds one sale item (BXH = 0) by its exact bar code or name and appends it. When several items
// share the text, the lowest BM is taken. A failed query ends in false like an unknown text, with
// no message from here.
bool CashierDesk::QuickEntry(bool byBarCode, const QString &text)
{
    if (!m_bill || m_bill->state() == SalesBill::State::Settled || text.isEmpty()) return false;
    if (CountCardBill()) {
        ShowWarning(LinePricing::CountCardNoProducts);
        return false;
    }
    QString code;
    try {
        code = Db::Scalar(m_db,
                          byBarCode ? QStringLiteral("SELECT BM FROM BASE_CP WHERE BXH = 0 AND FTM = ? ORDER BY BM LIMIT 1")
                                    : QStringLiteral("SELECT BM FROM BASE_CP WHERE BXH = 0 AND NAME = ? ORDER BY BM LIMIT 1"),
                          {text})
                   .toString();
    } catch (const DbError &) {
        return false;
    }
    return !code.isEmpty() && AppendProduct(code) >= 0;
}

void CashierDesk::DeleteLine(SalesBill::LineKind kind, int index)
{
    if (!m_bill || m_bill->state() == SalesBill::State::Settled || index < 0 || index >= m_bill->lines(kind).size())
        return;
    m_bill->removeLine(kind, index);
    m_bill->UpdateTotals();
}

void CashierDesk::DeleteConsumable(int index)
{
    if (!m_bill || m_bill->state() == SalesBill::State::Settled || index < 0 || index >= m_bill->consumables().size())
        return;
    m_bill->removeConsumable(index);
}

bool CashierDesk::AddConsumablesClick(int serviceIndex)
{
    if (!m_bill || m_bill->state() == SalesBill::State::Settled) return false;
    if (m_bill->lines(SalesBill::Service).isEmpty()) {
        ShowWarning(NoServiceLineText);
        return false;
    }
    // An index outside the service lines falls back to the first one, which exists because the
    // empty case has returned above.
    if (serviceIndex < 0 || serviceIndex >= m_bill->lines(SalesBill::Service).size()) serviceIndex = 0;
    QStringList codes;
    if (!m_prompts.PickProducts(900, &codes)) return false;
    bool any = false;
    for (const QString &code : codes) any = AppendConsumable(serviceIndex, code) || any;
    return any;
}

// The item is looked up before the row is added, so an unknown code, an item with BXH other than 1
// or a failed query leaves the bill untouched and needs no undoing.
bool CashierDesk::AppendConsumable(int serviceIndex, const QString &code)
{
    if (!m_bill || m_bill->state() == SalesBill::State::Settled || serviceIndex < 0 ||
        serviceIndex >= m_bill->lines(SalesBill::Service).size())
        return false;
    QString unit;
    double price = 0;
    try {
        SqlQuery q(m_db, QStringLiteral("SELECT FDW, FJG FROM BASE_CP WHERE BM = ? AND BXH = 1"));
        q.add(code).exec();
        if (!q.next()) return false;
        unit = q.value(0).toString();
        price = q.value(1).toDouble();
    } catch (const DbError &) {
        return false;
    }
    BillRow &row = m_bill->addConsumable();
    // The row is tied to its service by code, not by line index: two lines of the same service
    // share their consumables, and ConsumablesOfService finds them by this column.
    row.set("XMBM", m_bill->lines(SalesBill::Service)[serviceIndex].text("BM"));
    row.set("CP_BM", code);
    row.set("CP_DW", unit);
    row.set("CP_JG", price);
    row.set("CP_COU", 1);
    RecalcAllCommissions(serviceIndex);
    return true;
}

// Gives positions in consumables(), as DeleteConsumable and SetConsumableCell take them; read them
// again after a row is removed. An empty code matches all rows.
QList<int> CashierDesk::ConsumablesOfService(const QString &serviceCode) const
{
    QList<int> rows;
    if (!m_bill) return rows;
    for (int i = 0; i < m_bill->consumables().size(); ++i)
        if (serviceCode.isEmpty() || m_bill->consumables()[i].text("XMBM") == serviceCode) rows << i;
    return rows;
}

bool CashierDesk::CellEditable(SalesBill::LineKind kind, const QString &column) const
{
    if (!m_bill || m_bill->state() == SalesBill::State::Settled) return false;
    // CP_COU is not among these: a quantity can be changed without the right to change prices.
    static const QStringList priced = {"CP_JG", "CP_YH", "CP_HJ"};
    if (priced.contains(column)) return DM->CanChangePrice == 1;
    int slot = 0;
    // Guards only the amounts TC1 to TC3 of service lines. The staff columns TC_MAN and TC_KD do
    // not match this prefix and stay editable.
    if (kind == SalesBill::Service && Slot(column, "TC", &slot)) return DM->HasSpecialRight(6);
    return true;
}

// Each group of columns has its own follow-up: a code prices the line, staff go to StaffChanged,
// numbers recompute the line. False means refused or unreadable, yet an unreadable number has
// still replaced the cell with its fallback.
bool CashierDesk::SetLineCell(SalesBill::LineKind kind, int index, const QString &column, const QString &text)
{
    if (!m_bill || index < 0 || index >= m_bill->lines(kind).size() || !CellEditable(kind, column)) return false;
    BillRow &line = m_bill->line(kind, index);
    int slot = 0;
    if (column == QLatin1String("BM")) {
        line.set("BM", text);
        // Pricing may drop a refused product line, so "line" must not be used after this call.
        return kind == SalesBill::Service ? PriceServiceLine(index, text) : PriceProductLine(index, text);
    }
    if (Slot(column, "TC_MAN", &slot) || Slot(column, "TC_KD", &slot)) {
        if (!line.set(column, column.startsWith(QLatin1String("TC_KD")) ? QVariant(text == QLatin1String("1") ? 1 : 0)
                                                                         : QVariant(text)))
            return false;
        StaffChanged(kind, index, slot);
        return true;
    }
    // Ratings exist on service lines only and are stored as typed, with no recomputing.
    if (Slot(column, "PJ", &slot)) return kind == SalesBill::Service && line.set(column, text);

    static const QStringList numbers = {"CP_JG", "CP_COU", "CP_YH", "CP_HJ"};
    const bool ratio = kind == SalesBill::Service && Slot(column, "YJ", &slot);
    if (!numbers.contains(column) && !Slot(column, "TC", &slot) && !ratio) return false;
    const std::optional<double> value = CellNumber(text);
    if (!value) ShowWarning(BadCellText);
    // Taken before the write, so that a total which rounds to the stored one is not handled as an
    // edit.
    const QVariant before = line.value("CP_HJ");
    // The fallback for an unreadable text is 100 in YJ1 to YJ3 and 0 elsewhere: "abc" in YJ2
    // stores 100, in CP_COU 0. An empty cell is readable and gives 0 in both.
    double stored = value ? *value : (ratio ? 100.0 : 0.0);
    // A typed total is rounded as a computed one is.
    if (column == QLatin1String("CP_HJ"))
        stored = SalesBill::TypedLineTotal(stored, DM->GetSysParam(QStringLiteral("SY_SSWR"), QStringLiteral("0")));
    line.set(column, stored);
    if (column == QLatin1String("CP_HJ")) {
        if (line.value("CP_HJ") != before) TotalEdited(kind, index);
        else m_bill->UpdateTotals();
    } else if (numbers.contains(column)) {
        // Reached for CP_JG, CP_COU and CP_YH. A typed TC or YJ cell is stored without this step.
        LineValuesChanged(kind, index);
    }
    return value.has_value();
}

// Takes LY_BM, CP_DW and CP_COU; other columns are refused before anything is written. An
// unreadable quantity becomes 0 and returns false, but the commissions are still recomputed.
bool CashierDesk::SetConsumableCell(int index, const QString &column, const QString &text, int serviceIndex)
{
    if (!m_bill || m_bill->state() == SalesBill::State::Settled || index < 0 || index >= m_bill->consumables().size())
        return false;
    BillRow &row = m_bill->consumable(index);
    bool ok = true;
    if (column == QLatin1String("LY_BM") || column == QLatin1String("CP_DW")) {
        row.set(column, text);
    } else if (column == QLatin1String("CP_COU")) {
        const std::optional<double> value = CellNumber(text);
        if (!value) ShowWarning(BadCellText);
        row.set("CP_COU", value.value_or(0.0));
        ok = value.has_value();
    } else {
        return false;
    }
    // CommissionRecalc sums CP_COU * CP_JG by service and LY_BM, so a changed quantity or employee
    // can move a commission.
    RecalcAllCommissions(serviceIndex);
    return ok;
}

// Does not go through CellEditable, so it repeats the checks for a settled bill and for the index,
// and accepts slots 1 to 3 only.
void CashierDesk::SetSlotEmployee(SalesBill::LineKind kind, int index, int slot, const QString &code)
{
    if (!m_bill || m_bill->state() == SalesBill::State::Settled || index < 0 || index >= m_bill->lines(kind).size() ||
        slot < 1 || slot > 3)
        return;
    BillRow &line = m_bill->line(kind, index);
    line.set(QStringLiteral("TC_MAN%1").arg(slot), code);
    // Emptying the first slot of a service clears its amount and its TC_KD mark before
    // StaffChanged looks at the line.
    if (kind == SalesBill::Service && slot == 1 && code.isEmpty()) {
        line.set("TC1", 0.0);
        line.set("TC_KD1", 0);
    }
    StaffChanged(kind, index, slot);
}

CashierDesk::EmployeeLists CashierDesk::FillEmployeeLists() const
{
    EmployeeLists lists;
    auto load = [this](const QString &category) {
        ListModel model(m_db, QStringLiteral("BASE_YG"));
        Pickers::LoadStaffByPosition(model, QStringLiteral("0"), category);
        // rowCountLoaded counts the rows loaded so far, so everything must be fetched before the
        // loop.
        model.fetchAll();
        QList<PickList::Item> items;
        for (int r = 0; r < model.rowCountLoaded(); ++r) {
            const QString code = model.value(r, QStringLiteral("BM")).toString();
            items.append({code, code + QLatin1Char(':') + model.value(r, QStringLiteral("NAME")).toString()});
        }
        return items;
    };
    lists.all = load(QStringLiteral("0"));
    // No bill counts as open. On a settled bill the slot categories are ignored and each slot gets
    // the full list.
    const bool open = !m_bill || m_bill->state() != SalesBill::State::Settled;
    for (int s = 0; s < 3; ++s) {
        // Slot 0 of the array reads S_YG1, slot 2 reads S_YG3. The value "0" means no category of
        // its own, which saves another query.
        const QString category = DM->GetSysParam(QStringLiteral("S_YG%1").arg(s + 1), QStringLiteral("0"));
        lists.serviceSlots[s] = (!open || category == QLatin1String("0")) ? lists.all : load(category);
    }
    return lists;
}

// Query errors are not caught here, unlike in QuickEntry; the caller has to handle them.
CashierDesk::LineLists CashierDesk::FillLineLists() const
{
    LineLists lists;
    const bool byBarCode = DM->GetSysParam(QStringLiteral("SY_INTM"), QStringLiteral("0")) != QLatin1String("0");
    // Code, name and bar code of each row, in code order.
    auto read = [this, byBarCode](const QString &sql, QList<PickList::Item> *coded, QList<PickList::Item> *named) {
        SqlQuery q(m_db, sql);
        q.exec();
        while (q.next()) {
            const QString code = q.value(0).toString(), name = q.value(1).toString();
            // The bar code changes only the label; the key stays BM. Code 12 with bar code 690
            // shows as "690:name" or "12:name", and without a bar code the first form is ":name".
            if (coded) coded->append({code, (byBarCode ? q.value(2).toString() : code) + QLatin1Char(':') + name});
            if (named) named->append({code, name});
        }
    };
    // One read fills both service lists, so they hold the same rows in the same order.
    read(QStringLiteral("SELECT BM, NAME, IFNULL(FTM, '') FROM BASE_FW ORDER BY BM"), &lists.services,
         &lists.serviceNames);
    read(QStringLiteral("SELECT BM, NAME, IFNULL(FTM, '') FROM BASE_CP WHERE BXH = 0 ORDER BY BM"), &lists.saleGoods,
         nullptr);
    read(QStringLiteral("SELECT BM, NAME, IFNULL(FTM, '') FROM BASE_CP WHERE BXH = 1 ORDER BY BM"), nullptr,
         &lists.consumables);
    lists.units = Pickers::DictItems(m_db, 3);
    return lists;
}
