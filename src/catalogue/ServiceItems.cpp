/*
 * Prepares the service item list and tests the values of its edit dialog. SetupList installs the
 * columns, the behaviour shared with the other catalogue lists and a callback that fills new rows
 * through InitNew. Check runs before a form is stored and returns the first refusal with the field
 * it concerns, or a default Refusal when the form passes.
 */
#include "catalogue/ServiceItems.h"

#include "core/ListModel.h"

using CatalogueItems::Kind;
using CatalogueItems::Refusal;

void ServiceItems::InitNew(ListRow &row, const QSqlDatabase &db)
{
    row.set(QStringLiteral("BM"), CatalogueItems::NextCode(db, Kind::Service));
    row.set(QStringLiteral("FJG"), 0.0);
    row.set(QStringLiteral("FCB"), 0.0);
    row.set(QStringLiteral("FCBFS"), QStringLiteral("1001"));
    // A factor, so the neutral value is 1; 0 would wipe out the price it is applied to.
    row.set(QStringLiteral("FJZK"), 1.0);
    row.set(QStringLiteral("FZT"), 1);
    row.set(QStringLiteral("FDZ"), 1);
    row.set(QStringLiteral("FJF"), 1);
}

void ServiceItems::SetupList(ListModel &model, std::shared_ptr<PickList> categories, std::shared_ptr<PickList> units)
{
    // The unit column is hidden but still takes its pick list, so callers must supply one.
    model.setColumns({ListColumn::Text(QStringLiteral("BM"), QStringLiteral("编码"), 70).ro().foot(QStringLiteral("数量合计")),
                      ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("名称"), 140).ro().count(),
                      ListColumn::Text(QStringLiteral("FPY"), QStringLiteral("拼音简码"), 75).ro(),
                      ListColumn::Pick(QStringLiteral("FLB"), QStringLiteral("类别"), std::move(categories), 90).ro(),
                      ListColumn::Pick(QStringLiteral("FDW"), QStringLiteral("单位"), std::move(units), 60).ro().hide(),
                      ListColumn::Money(QStringLiteral("FJG"), QStringLiteral("售价(元)"), 75).ro(),
                      ListColumn::Text(QStringLiteral("FSM"), QStringLiteral("备注"), 150).ro(),
                      ListColumn::Check(QStringLiteral("FDZ"), QStringLiteral("参与打折")).ro(),
                      ListColumn::Check(QStringLiteral("FJF"), QStringLiteral("参与积分")).ro(),
                      ListColumn::Check(QStringLiteral("FZT"), QStringLiteral("启用")).ro()});
    CatalogueItems::SetupCommon(model, Kind::Service);
    // The code is fetched at the moment a row is created, through the model's own connection. The
    // callback refers to the model and must not outlive it.
    model.initNew = [&model](ListRow &row) { InitNew(row, model.database()); };
}

// Stricter than the product check: a category is required and a name may occur once, so two items
// cannot differ by code alone.
Refusal ServiceItems::Check(const QSqlDatabase &db, CatalogueItems::ItemForm &form)
{
    if (form.BM.trimmed().isEmpty()) return {QStringLiteral("项目编码不能为空"), QStringLiteral("BM")};
    if (form.NAME.trimmed().isEmpty()) return {QStringLiteral("项目名称不能为空"), QStringLiteral("NAME")};
    if (form.FLB.trimmed().isEmpty()) return {QStringLiteral("项目类别不能为空"), QStringLiteral("FLB")};
    if (Refusal r = CatalogueItems::CheckPrice(form.FJG, QStringLiteral("FJG")); !r.accepted()) return r;
    // form.id leaves the item's own stored row out of the comparison when it is edited.
    if (CatalogueItems::Taken(db, Kind::Service, "BM", form.BM, form.id))
        return {QStringLiteral("编码重复,请重新录入编码。"), QStringLiteral("BM")};
    if (CatalogueItems::Taken(db, Kind::Service, "NAME", form.NAME, form.id))
        return {QStringLiteral("名称重复,请重新录入名称。"), QStringLiteral("NAME")};
    return {};
}
