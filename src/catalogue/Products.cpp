/*
 * Prepares the product list and tests the values of its edit dialog. SetupList gives the model its
 * columns and leaves a callback in it that fills new rows through InitNew. The store for those
 * rows travels as the model's dynamic property "newStore", so SetNewStore can change it later
 * without another setup. Check passes the form through a chain of tests and hands back the first
 * refusal, with the field it concerns; a default Refusal means accepted.
 */
#include "catalogue/Products.h"

#include "core/ListModel.h"

using CatalogueItems::Kind;
using CatalogueItems::Refusal;

namespace {
// Whole numbers, right-aligned.
ListColumn whole(ListColumn column)
{
    column.decimals = 0;
    return column;
}
} // namespace

// The code is only a proposal made when the row is created; Check tests it against the stored
// products again.
void Products::InitNew(ListRow &row, const QSqlDatabase &db, int store)
{
    row.set(QStringLiteral("BM"), CatalogueItems::NextCode(db, Kind::Product));
    for (const char *field : {"FJG", "FCB", "TC", "FCGJG", "FCBJG"}) row.set(QLatin1String(field), 0.0);
    // FKC starts at 0 rather than null because an audited stock-out runs FKC - ?, which would
    // leave a null stock null.
    for (const char *field : {"FKCSX", "FKCXX", "FKC", "HKC"}) row.set(QLatin1String(field), 0);
    row.set(QStringLiteral("FCBFS"), QStringLiteral("1001"));
    row.set(QStringLiteral("TCFS"), QStringLiteral("1001"));
    row.set(QStringLiteral("FJZK"), 1.0);
    // Any store other than 1 gives 0, and a property that was never set reads as 0 too.
    row.set(QStringLiteral("BXH"), store == 1 ? 1 : 0);
    row.set(QStringLiteral("FZT"), 1);
    row.set(QStringLiteral("FDZ"), 1);
    row.set(QStringLiteral("FJF"), 1);
}

void Products::SetupList(ListModel &model, std::shared_ptr<PickList> categories, std::shared_ptr<PickList> units)
{
    model.setColumns({ListColumn::Text(QStringLiteral("BM"), QStringLiteral("编码"), 70).ro().foot(QStringLiteral("数量合计")),
                      ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("名称"), 140).ro().count(),
                      ListColumn::Text(QStringLiteral("FPY"), QStringLiteral("拼音简码"), 75).ro(),
                      ListColumn::Pick(QStringLiteral("FLB"), QStringLiteral("类别"), std::move(categories), 90).ro(),
                      ListColumn::Pick(QStringLiteral("FDW"), QStringLiteral("单位"), std::move(units), 45).ro(),
                      ListColumn::Money(QStringLiteral("FJG"), QStringLiteral("价格(元)"), 75).ro(),
                      ListColumn::Money(QStringLiteral("JFJS"), QStringLiteral("积分基数"), 70).ro(),
                      ListColumn::Text(QStringLiteral("FSM"), QStringLiteral("备注"), 110).ro(),
                      whole(ListColumn::Text(QStringLiteral("FKCSX"), QStringLiteral("库存上限"), 65).ro()),
                      whole(ListColumn::Text(QStringLiteral("FKCXX"), QStringLiteral("库存下限"), 65).ro()),
                      ListColumn::Check(QStringLiteral("FDZ"), QStringLiteral("参与打折")).ro(),
                      ListColumn::Check(QStringLiteral("FJF"), QStringLiteral("参与积分")).ro(),
                      ListColumn::Check(QStringLiteral("BXH"), QStringLiteral("消耗品"), QStringLiteral("1"), QStringLiteral("0")).ro(),
                      ListColumn::Check(QStringLiteral("FZT"), QStringLiteral("启用")).ro()});
    CatalogueItems::SetupCommon(model, Kind::Product);
    SetNewStore(model, 0);
    // Reads the property when a row is created, not now. The callback refers to the model that
    // holds it, so it must not be used after that model is gone.
    model.initNew = [&model](ListRow &row) { InitNew(row, model.database(), model.property("newStore").toInt()); };
}

void Products::SetNewStore(ListModel &model, int store)
{
    model.setProperty("newStore", store);
}

// The tests that need no product lookup come first. The form is changed on the way: a refusal from
// a later test leaves numbers filled in by the earlier ones.
Refusal Products::Check(const QSqlDatabase &db, CatalogueItems::ItemForm &form)
{
    if (form.BM.trimmed().isEmpty()) return {QStringLiteral("产品编码不能为空"), QStringLiteral("BM")};
    if (form.NAME.trimmed().isEmpty()) return {QStringLiteral("产品名称不能为空"), QStringLiteral("NAME")};
    if (Refusal r = CatalogueItems::CheckPrice(form.FJG, QStringLiteral("FJG")); !r.accepted()) return r;
    if (Refusal r = CatalogueItems::CheckNumber(form.FKCSX, QStringLiteral("FKCSX"), true, true); !r.accepted()) return r;
    if (Refusal r = CatalogueItems::CheckNumber(form.FKCXX, QStringLiteral("FKCXX"), true, true); !r.accepted()) return r;
    if (Refusal r = CatalogueItems::CheckNumber(form.JFJS, QStringLiteral("JFJS"), false, false); !r.accepted()) return r;
    // Passing form.id keeps a product being edited from clashing with its own stored row.
    if (CatalogueItems::Taken(db, Kind::Product, "BM", form.BM, form.id))
        return {QStringLiteral("编码重复,请重新录入编码。"), QStringLiteral("BM")};
    // A blank bar code skips the test, so several products can go without one.
    if (!form.FTM.trimmed().isEmpty() && CatalogueItems::Taken(db, Kind::Product, "FTM", form.FTM, form.id))
        return {QStringLiteral("条码重复,请重新录入条码。"), QStringLiteral("FTM")};
    return {};
}
