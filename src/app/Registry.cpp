// The registration of every window entry and command: the one place that
// names every subsystem's windows.
#include "app/Registry.h"

#include "care/forms/Unit_Birthday_TX.h"
#include "care/forms/Unit_GK_YY.h"
#include "care/forms/Unit_HKMan.h"
#include "care/forms/Unit_JFDH.h"
#include "care/forms/Unit_JFFX.h"
#include "care/forms/Unit_JF_QL.h"
#include "care/forms/Unit_JKINFO.h"
#include "care/forms/Unit_KHHF_TX.h"
#include "care/forms/Unit_KHYY_TX.h"
#include "care/forms/Unit_LBSMS.h"
#include "care/forms/Unit_LP.h"
#include "care/forms/Unit_PFJC.h"
#include "care/forms/Unit_QK_TX.h"
#include "care/forms/Unit_RFZL.h"
#include "care/forms/Unit_SMS.h"
#include "care/forms/Unit_SSJL.h"
#include "care/forms/Unit_SY_MTZL.h"
#include "care/forms/Unit_SY_RFZL.h"
#include "care/forms/Unit_SY_TFZL.h"
#include "care/forms/Unit_TEL.h"
#include "care/forms/Unit_TFZL.h"
#include "care/forms/Unit_YGBirthday_TX.h"
#include "cashier/forms/Unit_CWSP_SY.h"
#include "cashier/forms/Unit_CX_DLG.h"
#include "cashier/forms/Unit_GK_DANCX.h"
#include "cashier/forms/Unit_QTSY_MOD.h"
#include "cashier/forms/Unit_QT_SY.h"
#include "cashier/forms/Unit_SP_Set.h"
#include "cashier/forms/Unit_TC_INIT.h"
#include "catalogue/forms/StockToZero.h"
#include "catalogue/forms/Unit_Base_FW.h"
#include "catalogue/forms/Unit_CJ_WH.h"
#include "catalogue/forms/Unit_CP.h"
#include "catalogue/forms/Unit_DSZ_SET.h"
#include "catalogue/forms/Unit_KCTJ.h"
#include "catalogue/forms/Unit_KC_CK.h"
#include "catalogue/forms/Unit_KC_PD.h"
#include "catalogue/forms/Unit_KC_RJ.h"
#include "catalogue/forms/Unit_KC_TX.h"
#include "catalogue/forms/Unit_SZ_MAN.h"
#include "core/forms/Entries.h"
#include "core/forms/MainEntries.h"
#include "core/forms/U_Main.h"
#include "core/forms/Unit_About.h"
#include "core/forms/Unit_BK.h"
#include "core/forms/Unit_BWL.h"
#include "core/forms/Unit_Base.h"
#include "core/forms/Unit_Base_BM.h"
#include "core/forms/Unit_Cls_DB.h"
#include "core/forms/Unit_Dict.h"
#include "core/forms/Unit_INIT_DB.h"
#include "core/forms/Unit_Input_PWD.h"
#include "core/forms/Unit_LOG.h"
#include "core/forms/Unit_Lock.h"
#include "core/forms/Unit_MOD_PWD.h"
#include "core/forms/Unit_PWD_ZH.h"
#include "core/forms/Unit_Quit.h"
#include "core/forms/Unit_Restore.h"
#include "core/forms/Unit_SET.h"
#include "core/forms/Unit_SYG.h"
#include "core/forms/Unit_SYS_MAN.h"
#include "core/forms/Unit_SelCP.h"
#include "core/forms/Unit_SelFW.h"
#include "core/forms/Unit_vqpt.h"
#include "members/forms/Unit_Base_HYCard.h"
#include "members/forms/Unit_HYK_MOD.h"
#include "members/forms/Unit_INIT_PWD.h"
#include "members/forms/Unit_INPUT_HY.h"
#include "members/forms/Unit_JC.h"
#include "members/forms/Unit_KH_Find.h"
#include "members/forms/Unit_KH_M.h"
#include "members/forms/Unit_KH_WH.h"
#include "members/forms/Unit_KZDSJ.h"
#include "members/forms/Unit_MKIC.h"
#include "members/forms/Unit_ZRB_BK.h"
#include "members/forms/Unit_ZRB_CK.h"
#include "members/forms/Unit_ZRB_CKTYPE.h"
#include "members/forms/Unit_ZRB_CPWD.h"
#include "members/forms/Unit_ZRB_CXYE.h"
#include "members/forms/Unit_ZRB_DPWD.h"
#include "members/forms/Unit_ZRB_FK.h"
#include "members/forms/Unit_ZRB_GS.h"
#include "members/forms/Unit_ZRB_QXGS.h"
#include "members/forms/Unit_ZRB_TK.h"
#include "members/forms/Unit_ZRB_XQ.h"
#include "members/forms/Unit_ZRB_ZZ.h"
#include "reports/forms/Unit_DZKB.h"
#include "reports/forms/Unit_LB_JC.h"
#include "reports/forms/Unit_YY_RB.h"
#include "reports/forms/Unit_PrintReport.h"
#include "staff/forms/Unit_BASE_YGTCSET.h"
#include "staff/forms/Unit_Base_YG.h"
#include "staff/forms/Unit_DGSD.h"
#include "staff/forms/Unit_GZXM.h"
#include "staff/forms/Unit_GZ_BILL.h"
#include "staff/forms/Unit_GZ_BILL_PT.h"
#include "staff/forms/Unit_GZ_MD_BILL.h"
#include "staff/forms/Unit_FZYJ_BILL.h"
#include "staff/forms/Unit_KS_RP.h"
#include "staff/forms/Unit_PYJ.h"
#include "staff/forms/Unit_YGYJ_BILL.h"
#include "staff/forms/Unit_JF_MXB.h"
#include "staff/forms/Unit_KQDK.h"
#include "staff/forms/Unit_KQDK_SG.h"
#include "staff/forms/Unit_KQ_MOD.h"
#include "staff/forms/Unit_KQ_PB.h"
#include "staff/forms/Unit_KQ_SET.h"
#include "staff/forms/Unit_YG_FZ.h"
#include "staff/forms/Unit_YZW.h"

// Runs once from main(), after the single-instance guard but before the data module exists and DM
// is set, so a call here may only record an entry, not build its window or read data. The key text
// and the class are separate arguments, and the compiler does not check that they agree. The
// second text names the right the entry tests; without it the entry tests none, and a test is left
// to whoever opens the window.
void RegisterAllEntries()
{
    // Each subsystem's windows are registered here as they are built.
    MainEntries::RegisterCommands();
    // Core.
    Entries::addWindow<TForm_SET>(QStringLiteral("TForm_SET"), QStringLiteral("系统参数设置"), true);
    // The right's text is data, not only wording for the reader: a changed character names a
    // different right, and the build does not notice.
    Entries::addWindow<TForm_DICT>(QStringLiteral("TForm_DICT"), QStringLiteral("数据字典管理"));
    Entries::addWindow<TForm_Base_BM>(QStringLiteral("TForm_Base_BM"), QStringLiteral("部门信息设置"));
    // This shop's details and the departments above carry different right texts, so the two
    // windows are tested apart.
    Entries::addWindow<TForm_Base_DW>(QStringLiteral("TForm_Base_DW"), QStringLiteral("本店信息设置"));
    Entries::addWindow<TForm_SYS_MAN>(QStringLiteral("TForm_SYS_MAN"), QStringLiteral("系统用户|权限管理"));
    Entries::addWindow<TForm_MOD_PWD>(QStringLiteral("TForm_MOD_PWD"), QStringLiteral("修改登陆密码"));
    // From here to TForm_About the entries carry no right, so whoever asks for one of these
    // dialogs gets no refusal from the entry itself.
    Entries::addWindow<TForm_PWD_ZH>(QStringLiteral("TForm_PWD_ZH"));
    Entries::addWindow<TForm_Input_PWD>(QStringLiteral("TForm_Input_PWD"));
    Entries::addWindow<TForm_Quit>(QStringLiteral("TForm_Quit"));
    Entries::addWindow<TForm_Lock>(QStringLiteral("TForm_Lock"));
    Entries::addWindow<TForm_About>(QStringLiteral("TForm_About"));
    // The report designer holds its right in the entry, while TForm_Report further down leaves the
    // test to its menu items.
    Entries::addWindow<TForm_mkrpt>(QStringLiteral("TForm_mkrpt"), QStringLiteral("报表自定义设计"));
    // Not the application's main window: that is TForm_Main, which main() creates itself and which
    // has no entry in this list. The two names are easy to swap.
    Entries::addWindow<Tfrm_Main>(QStringLiteral("Tfrm_Main")); // camera photo, opened by record windows
    // Memos, log, backup and maintenance.
    Entries::addWindow<TForm_BWL>(QStringLiteral("TForm_BWL"));
    Entries::addWindow<TForm_LOG>(QStringLiteral("TForm_LOG"), QStringLiteral("查看系统操作日志"));
    Entries::addWindow<TForm_BK>(QStringLiteral("TForm_BK"));
    // The key is not the class name here. An opener has to ask for "DataUpload", because this list
    // holds no entry under "TForm_Upload".
    Entries::addWindow<TForm_Upload>(QStringLiteral("DataUpload"));
    // A command runs a function instead of opening a window, and only the address of RunRestore is
    // handed over, so nothing is restored at start-up. The values in braces go by position: the
    // null QString fills the right's place and must stay so that the flag after it keeps its own.
    Entries::addCommand({QStringLiteral("DataRestore"), QString(), false, {}}, &RunRestore);
    // Clearing the history and initialising the database, on the next line, are tied to two
    // rights, so permission for one does not bring the other.
    Entries::addWindow<TForm_Clear_DB>(QStringLiteral("TForm_Clear_DB"), QStringLiteral("清除历史数据"));
    Entries::addWindow<TForm_INIT_DB>(QStringLiteral("TForm_INIT_DB"), QStringLiteral("数据库初始化"));
    // Shared pickers: opened by other windows, no right of their own.
    Entries::addWindow<TForm_SYG>(QStringLiteral("TForm_SYG"));
    // An entry's right is tested no matter which window opens it. A right on a picker could
    // therefore stop a user halfway through work that the opening window had already allowed.
    Entries::addWindow<TForm_SELFW>(QStringLiteral("TForm_SELFW"));
    Entries::addWindow<TForm_SELCP>(QStringLiteral("TForm_SELCP"));
    // Catalogue.
    Entries::addWindow<TForm_BASE_FW>(QStringLiteral("TForm_BASE_FW"), QStringLiteral("服务项目设置"));
    Entries::addWindow<TForm_CP>(QStringLiteral("TForm_CP"), QStringLiteral("销售产品设置"));
    Entries::addWindow<TForm_CJ_WH>(QStringLiteral("TForm_CJ_WH"), QStringLiteral("供应商信息设置"));
    Entries::addWindow<TForm_DSZ_SET>(QStringLiteral("TForm_DSZ_SET"), QStringLiteral("其他收支项目设置"));
    // Recording other income and expenses has a right apart from setting up their items in the
    // line above, so a user can be let in to record without being able to change the item list.
    Entries::addWindow<TForm_SZ_MAN>(QStringLiteral("TForm_SZ_MAN"), QStringLiteral("店内其他收支登记"));
    // Stock-in is reached from two menu items ("产品入库", "顾客退货"), each with its own right test.
    Entries::addWindow<TForm_KC_RK>(QStringLiteral("TForm_KC_RK"));
    // Stock-out can hold its right in the entry because one right covers it. Stock-in above needs
    // two, and an entry takes a single right text.
    Entries::addWindow<TForm_KC_CK>(QStringLiteral("TForm_KC_CK"), QStringLiteral("产品出库"));
    Entries::addWindow<TForm_KC_PD>(QStringLiteral("TForm_KC_PD"), QStringLiteral("库存盘点"));
    // This key and the next differ only in their last letter: KCTJ is the stock query, KCTX the
    // stock reminder. A slip between them would still compile.
    Entries::addWindow<TForm_CP_KCTJ>(QStringLiteral("TForm_CP_KCTJ"), QStringLiteral("查询库存"));
    Entries::addWindow<TForm_CP_KCTX>(QStringLiteral("TForm_CP_KCTX"), QStringLiteral("产品库存提醒"));
    // Unlike DataRestore, this command fills the right's place, so it is guarded by the entry as a
    // window would be. RunStockToZero is passed by address and is not run here.
    Entries::addCommand({QStringLiteral("StockToZero"), QStringLiteral("库存清零"), false, {}},
                        &RunStockToZero);
    // Cashier.
    Entries::addWindow<TForm_SP_Set>(QStringLiteral("TForm_SP_Set"), QStringLiteral("房间床位手牌设置"));
    // The board: its menu item tests the right, and the cashier opens it to pick a bed or tag.
    Entries::addWindow<TForm_CWSP_SY>(QStringLiteral("TForm_CWSP_SY"));
    // The cashier tests its right also when the board opens it.
    Entries::addWindow<TForm_QT_SY>(QStringLiteral("TForm_QT_SY"), QStringLiteral("前台收银"));
    Entries::addWindow<TForm_GK_QUERY>(QStringLiteral("TForm_GK_QUERY"), QStringLiteral("顾客消费单据查询"));
    Entries::addWindow<TForm_CX>(QStringLiteral("TForm_CX"), QStringLiteral("促销方案设置"));
    // Changing the date and number of a bill is kept under another right than looking bills up in
    // TForm_GK_QUERY.
    Entries::addWindow<TForm_QTSY_MOD>(QStringLiteral("TForm_QTSY_MOD"), QStringLiteral("收银单日期单号修改"));
    // Opened from the staff menu; it rewrites what the cashier stored.
    Entries::addWindow<TForm_TC_INIT>(QStringLiteral("TForm_TC_INIT"), QStringLiteral("前台提成重新计算"));
    // Members.
    Entries::addWindow<TForm_BASE_HYCARD>(QStringLiteral("TForm_BASE_HYCARD"),
                                          QStringLiteral("会员卡类型设置"));
    Entries::addWindow<TForm_KSJ>(QStringLiteral("TForm_KSJ"), QStringLiteral("会员卡自动升级设置"));
    // The member window: "会员办卡" tests its own right, the member list opens it to edit.
    Entries::addWindow<TForm_KH_MK>(QStringLiteral("TForm_KH_MK"));
    // The flag is positional, so the right's text has to be given before it. TForm_SET and
    // TForm_LBSMS pass it too; the other window entries leave it at its default. Editing from this
    // list goes on to TForm_KH_MK, whose entry tests no right.
    Entries::addWindow<TForm_KH_WH>(QStringLiteral("TForm_KH_WH"), QStringLiteral("会员信息"), true);
    // Shared by several windows, hence no right: one set here would apply to every caller at once.
    Entries::addWindow<TForm_KH_Find>(QStringLiteral("TForm_KH_Find")); // shared search dialog
    Entries::addWindow<TForm_HY_CPWD>(QStringLiteral("TForm_HY_CPWD"), QStringLiteral("会员卡密码修改"));
    Entries::addWindow<TForm_HY_EPWD>(QStringLiteral("TForm_HY_EPWD"), QStringLiteral("会员卡密码清除"));
    // Setting card passwords in bulk, changing one and clearing one are three entries with three
    // rights. Merging any two texts would widen what a user with that right can do.
    Entries::addWindow<TForm_INIT_PWD>(QStringLiteral("TForm_INIT_PWD"),
                                       QStringLiteral("会员卡密码批量设置"));
    Entries::addWindow<TForm_HY_CXYE>(QStringLiteral("TForm_HY_CXYE"), QStringLiteral("会员余额余次查询"));
    // Adding money or visits to a card has its own right, so staff can be allowed to look up a
    // balance through the entry above without being able to change it.
    Entries::addWindow<TForm_HY_CK>(QStringLiteral("TForm_HY_CK"), QStringLiteral("会员存款续次"));
    Entries::addWindow<TForm_JC>(QStringLiteral("TForm_JC")); // shared count dialog
    Entries::addWindow<TForm_HY_BK>(QStringLiteral("TForm_HY_BK"), QStringLiteral("会员补卡"));
    Entries::addWindow<TForm_HYK_GS>(QStringLiteral("TForm_HYK_GS"), QStringLiteral("会员卡挂失"));
    // The counterpart of TForm_HYK_GS: that one reports a card lost, this one makes it active
    // again. Each has its own right.
    Entries::addWindow<TForm_HYK_QXGS>(QStringLiteral("TForm_HYK_QXGS"), QStringLiteral("会员卡激活"));
    Entries::addWindow<TForm_HY_TK>(QStringLiteral("TForm_HY_TK"), QStringLiteral("会员销卡"));
    Entries::addWindow<TForm_HYK_ZZ>(QStringLiteral("TForm_HYK_ZZ"), QStringLiteral("会员卡转账"));
    Entries::addWindow<TForm_HY_XQ>(QStringLiteral("TForm_HY_XQ"), QStringLiteral("会员卡续期"));
    Entries::addWindow<TForm_MKIC>(QStringLiteral("TForm_MKIC"), QStringLiteral("IC卡制卡"));
    Entries::addWindow<TForm_HYK_MOD>(QStringLiteral("TForm_HYK_MOD"), QStringLiteral("会员卡历史数据修改"));
    Entries::addWindow<TForm_INPUT_HY>(QStringLiteral("TForm_INPUT_HY"), QStringLiteral("会员Excel数据导入"));
    Entries::addWindow<TForm_HY_FK>(QStringLiteral("TForm_HY_FK"), QStringLiteral("会员卡附属卡"));
    // Changes the type of a member's card; the types themselves are set up in TForm_BASE_HYCARD
    // under a different right.
    Entries::addWindow<TForm_HYK_CTYPE>(QStringLiteral("TForm_HYK_CTYPE"), QStringLiteral("会员卡更改类型"));
    // Staff.
    Entries::addWindow<TForm_Base_YG>(QStringLiteral("TForm_Base_YG"), QStringLiteral("员工信息设置"));
    Entries::addWindow<TForm_YZW>(QStringLiteral("TForm_YZW"), QStringLiteral("员工职务设置"));
    Entries::addWindow<TForm_YG_FZ>(QStringLiteral("TForm_YG_FZ"), QStringLiteral("员工分组设置"));
    Entries::addWindow<TForm_BASE_YGTCSET>(QStringLiteral("TForm_BASE_YGTCSET"),
                                           QStringLiteral("员工提成设置"));
    // Rewards and penalties: two menu items reach the list, each with its own right test.
    Entries::addWindow<TForm_JF_MXB>(QStringLiteral("TForm_JF_MXB"));
    Entries::addWindow<TForm_DGSD>(QStringLiteral("TForm_DGSD"), QStringLiteral("店规设定"));
    Entries::addWindow<TForm_GZXM>(QStringLiteral("TForm_GZXM"), QStringLiteral("工资项目设置"));
    // The monthly and daily wage calculations differ in their right only by the words in brackets.
    // The brackets are plain ASCII characters and part of the text, so full-width ones would name
    // another right.
    Entries::addWindow<TForm_GZ_BILL>(QStringLiteral("TForm_GZ_BILL"), QStringLiteral("工资核算(按月)"));
    Entries::addWindow<TForm_GZ_MD_BILL>(QStringLiteral("TForm_GZ_MD_BILL"), QStringLiteral("工资核算(按日)"));
    // The key resembles the daily wage window's above, but this is the staff performance ranking.
    // Only the ending, RP or BILL, tells them apart.
    Entries::addWindow<TForm_GZ_MD_RP>(QStringLiteral("TForm_GZ_MD_RP"), QStringLiteral("员工业绩排行榜"));
    // The performance report: two menu items reach it, each with its own right test.
    Entries::addWindow<TForm_YGYJ_BILL>(QStringLiteral("TForm_YGYJ_BILL"));
    Entries::addWindow<TForm_KS_RP>(QStringLiteral("TForm_KS_RP"), QStringLiteral("员工客数统计表"));
    Entries::addWindow<TForm_FZYJ_BILL>(QStringLiteral("TForm_FZYJ_BILL"), QStringLiteral("员工分组业绩统计表"));
    Entries::addWindow<TForm_PYJ>(QStringLiteral("TForm_PYJ"), QStringLiteral("打印员工业绩小票"));
    // Printing wage slips is a right of its own, so it does not follow from the right to calculate
    // wages.
    Entries::addWindow<TForm_GZ_BILL_PT>(QStringLiteral("TForm_GZ_BILL_PT"), QStringLiteral("打印工资单"));
    Entries::addWindow<TForm_KQ_SET>(QStringLiteral("TForm_KQ_SET"), QStringLiteral("班次设置"));
    // The key is TForm_PB, without the KQ that its neighbours carry, and an opener must spell it
    // that way.
    Entries::addWindow<TForm_PB>(QStringLiteral("TForm_PB"), QStringLiteral("员工排班"));
    Entries::addWindow<TForm_KQDK>(QStringLiteral("TForm_KQDK"), QStringLiteral("考勤打卡"));
    // Signing in by hand, clocking in and altering attendance records are tested separately, so a
    // user who may clock in cannot for that reason enter or change times by hand.
    Entries::addWindow<TForm_KQDK_SG>(QStringLiteral("TForm_KQDK_SG"), QStringLiteral("手工签卡"));
    Entries::addWindow<TForm_KQ_MOD>(QStringLiteral("TForm_KQ_MOD"), QStringLiteral("修改考勤记录"));
    // Care.
    Entries::addWindow<TForm_TFZL>(QStringLiteral("TForm_TFZL"), QStringLiteral("烫发资料管理"));
    Entries::addWindow<TForm_RFZL>(QStringLiteral("TForm_RFZL"), QStringLiteral("染发资料管理"));
    Entries::addWindow<TForm_JKDA>(QStringLiteral("TForm_JKDA"), QStringLiteral("会员健康档案管理"));
    Entries::addWindow<TForm_HLJH>(QStringLiteral("TForm_HLJH"), QStringLiteral("皮肤检测档案管理"));
    Entries::addWindow<TForm_SSJL>(QStringLiteral("TForm_SSJL"), QStringLiteral("美体档案管理"));
    Entries::addWindow<TForm_GK_YY>(QStringLiteral("TForm_GK_YY"), QStringLiteral("顾客预约管理"));
    // The reminder and the appointment window before it have separate rights; granting the
    // management one does not open the reminder.
    Entries::addWindow<TForm_YY_TX>(QStringLiteral("TForm_YY_TX"), QStringLiteral("顾客预约提醒"));
    Entries::addWindow<TForm_HF_TX>(QStringLiteral("TForm_HF_TX"), QStringLiteral("顾客回访管理"));
    Entries::addWindow<TForm_BIR_TX>(QStringLiteral("TForm_BIR_TX"), QStringLiteral("会员生日提醒"));
    Entries::addWindow<TForm_YGBIR_TX>(QStringLiteral("TForm_YGBIR_TX")); // staff-birthday label, no right
    Entries::addWindow<TForm_LP>(QStringLiteral("TForm_LP"), QStringLiteral("积分礼品设置"));
    Entries::addWindow<TForm_JFDH>(QStringLiteral("TForm_JFDH"), QStringLiteral("积分兑礼品"));
    Entries::addWindow<TForm_JFFX>(QStringLiteral("TForm_JFFX"), QStringLiteral("积分返现金"));
    // Key and class both begin with KF, not with JF as in the two entries above. Correcting the
    // key alone would break any opener that uses the present spelling.
    Entries::addWindow<TForm_KFQL>(QStringLiteral("TForm_KFQL"), QStringLiteral("积分修改"));
    Entries::addWindow<TForm_SMS>(QStringLiteral("TForm_SMS"), QStringLiteral("短信群发"));
    Entries::addWindow<TForm_LBSMS>(QStringLiteral("TForm_LBSMS"), QStringLiteral("当日营业数据报送"), true);
    Entries::addWindow<TForm_TEL>(QStringLiteral("TForm_TEL")); // the main window's phone-list button
    Entries::addWindow<TForm_QK_TX>(QStringLiteral("TForm_QK_TX"), QStringLiteral("会员欠款提醒"));
    Entries::addWindow<TForm_HKMAN>(QStringLiteral("TForm_HKMAN"), QStringLiteral("会员还款管理"));
    // The cashier's record dialogs.
    Entries::addWindow<TForm_SY_TFZL>(QStringLiteral("TForm_SY_TFZL"));
    // The cashier's dialogs carry no right, whereas the record windows with similar names in the
    // care group, such as TForm_RFZL, do. Mixing up the keys would add or drop a right test.
    Entries::addWindow<TForm_SY_RFZL>(QStringLiteral("TForm_SY_RFZL"));
    Entries::addWindow<TForm_SY_MTZL>(QStringLiteral("TForm_SY_MTZL"));
    // Reports: every report menu item tests its own right before it opens the window.
    Entries::addWindow<TForm_Report>(QStringLiteral("TForm_Report"));
    // The manager's board has one right, so the entry can test it directly instead of leaving it
    // to a menu item as TForm_Report does.
    Entries::addWindow<TForm_DZKB>(QStringLiteral("TForm_DZKB"), QStringLiteral("店长看板"));
    Entries::addWindow<TForm_DYJ_BILL>(QStringLiteral("TForm_DYJ_BILL"), QStringLiteral("营业业绩报表(店面)"));
    // One entry serves all four items, so a right text here could name only one of them and would
    // wrongly bind the other three to it.
    Entries::addWindow<TForm_LB_JC>(QStringLiteral("TForm_LB_JC")); // four chart items, each tests its own right
}
