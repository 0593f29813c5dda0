/*
 * Builds the program's navigation as plain data: the menus, the pages of controls derived from
 * them, and the tool bar. Small builder functions make the items; buildMenus lists them menu by
 * menu, and buildPages walks the finished menus and turns the page links of the items into
 * controls. Menus, Pages and ToolBar build their list at the first call and hand out the same one
 * afterwards. Captions are the keys that tie things together: FindItem and Target search with
 * them, and MenuRights compares them with the user's right list.
 */
#include "core/MenuTree.h"

namespace {
using MenuTree::Item;
using MenuTree::Menu;

// Input key of the window title. T fills it from the caption, and buildMenus later overwrites it
// for one item; the overwriting works only while both use the same key.
const QString Title = QStringLiteral("ReportTitle");

// A window entry.
Item W(const QString &caption, const QString &entry, const QStringList &links = {}, const QString &icon = {},
       QVariantMap inputs = {}, bool busy = false)
{
    // sameAs and shortcut are not set here: an empty sameAs makes the item its own target in
    // Target, and Key adds a shortcut afterwards where one is wanted.
    Item item;
    item.caption = caption;
    item.entry = entry;
    item.pageLinks = links;
    item.icon = icon;
    item.inputs = std::move(inputs);
    item.busy = busy;
    return item;
}

// A window entry that takes its caption as its title, with further inputs.
Item T(const QString &caption, const QString &entry, const QStringList &links = {}, const QString &icon = {},
       QVariantMap inputs = {}, bool busy = false)
{
    // insert replaces a value already there, so a ReportTitle passed in by the caller gives way to
    // the caption; a different title has to be put in after the item is built. Blanks are cut from
    // the title only: "营业收入对帐报表 " keeps its trailing blank as a caption and loses it as a title.
    inputs.insert(Title, caption.trimmed());
    return W(caption, entry, links, icon, std::move(inputs), busy);
}

// The report window at report `no`, titled with the caption.
Item R(const QString &caption, int no, const QStringList &links = {}, bool busy = false)
{
    // The items built here open the same window and are told apart by ReportNo: R with "项目消费排行"
    // and 8 passes ReportNo 8 and that caption as ReportTitle. The icon is fixed, and buildPages
    // hands it on to the page controls.
    return T(caption, MenuTree::ReportWindow, links, QStringLiteral("x-office-spreadsheet"),
             {{QStringLiteral("ReportNo"), no}}, busy);
}

// An item that runs the entry of another item, with its right and caption.
Item As(const QString &caption, const QString &other, const QStringList &links)
{
    // entry, icon and inputs stay empty, so code that needs them has to go through Target first,
    // as buildPages does for the icon. ItemVisible looks for this item's own caption in the right
    // list, while MayRun looks for the target's: a user other than the administrator who is to see
    // the item and run it needs both captions.
    Item item;
    item.caption = caption;
    item.sameAs = other;
    item.pageLinks = links;
    return item;
}

// A separator has no page links, so buildPages makes nothing of it. For the rights it is an item
// like the others: a user other than the administrator sees it only with a line "-" in the right
// list.
Item Sep()
{
    Item item;
    item.caption = QStringLiteral("-");
    return item;
}

// Takes the item by value and returns the changed copy, so that it can be wrapped around W inside
// a list.
Item Key(Item item, const QString &shortcut)
{
    item.shortcut = shortcut;
    return item;
}

// The order of the menus matters: buildPages pairs the first twelve with PageCaptions by position,
// so a menu inserted, removed or moved among them needs the same change there. Captions matter as
// well, because the right list of a user holds them as text: after a caption is changed, a user
// whose list has the old one no longer sees the item. When two items have the same right, FindItem
// returns the one that stands earlier.
QList<Menu> buildMenus()
{
    // Shorthands for the lists of page controls.
    using L = QStringList;
    QList<Menu> menus;

    // 弹出钱箱 runs a command, while its neighbours name windows. A link text is the wording on the
    // page and may differ from the caption: "营业日消费明细报表(按单据)" stands there as "营业日明细报表(按单据)". An
    // item without links, such as report 20114, gets no control on the page.
    menus.append({QStringLiteral("收银管理"),
                  {Key(W(QStringLiteral("前台收银"), QStringLiteral("TForm_QT_SY"), L{QStringLiteral("前台收银")},
                         QStringLiteral("document-new"), {}, true),
                       QStringLiteral("F9")),
                   Key(W(QStringLiteral("弹出钱箱"), MenuTree::OpenCashBoxCommand), QStringLiteral("F12")),
                   W(QStringLiteral("店长看板"), QStringLiteral("TForm_DZKB"), L{QStringLiteral("店长看板")},
                     QStringLiteral("utilities-system-monitor")),
                   W(QStringLiteral("房间床位手牌开单"), QStringLiteral("TForm_CWSP_SY"), L{QStringLiteral("床位手牌")},
                     QStringLiteral("x-office-calendar")),
                   W(QStringLiteral("顾客消费单据查询"), QStringLiteral("TForm_GK_QUERY"), L{QStringLiteral("消费查询")},
                     QStringLiteral("system-search")),
                   W(QStringLiteral("当日营业数据报送"), QStringLiteral("TForm_LBSMS"), L{QStringLiteral("数据报送")},
                     QStringLiteral("mail-send-receive"), {}, true),
                   W(QStringLiteral("收银单日期单号修改"), QStringLiteral("TForm_QTSY_MOD"), {},
                     QStringLiteral("document-properties")),
                   Sep(),
                   R(QStringLiteral("收银员结账报表"), 9900, L{QStringLiteral("收银员结账报表")}),
                   R(QStringLiteral("营业日消费明细报表(按单据)"), 1, L{QStringLiteral("营业日明细报表(按单据)")}),
                   R(QStringLiteral("营业日消费明细报表(按服务)"), 41, L{QStringLiteral("营业日服务明细报表")}),
                   R(QStringLiteral("营业日消费明细报表(按产品)"), 441, L{QStringLiteral("营业日外卖明细报表")}),
                   Sep(),
                   R(QStringLiteral("营业服务项目汇总报表"), 4, L{QStringLiteral("营业服务项目汇总报表")}),
                   R(QStringLiteral("营业服务类别汇总报表"), 20114),
                   R(QStringLiteral("营业销售产品汇总报表"), 5, L{QStringLiteral("营业销售产品汇总报表")}),
                   R(QStringLiteral("营业产品类别汇总报表"), 20115),
                   Sep(),
                   R(QStringLiteral("营业日消费汇总报表(不含计次)"), 2, L{QStringLiteral("营业日消费汇总报表")}),
                   R(QStringLiteral("营业月消费汇总报表(不含计次)"), 3, L{QStringLiteral("营业月消费汇总报表")}),
                   R(QStringLiteral("营业收入对帐报表 "), 6, L{QStringLiteral("营业收入对帐报表")}),
                   R(QStringLiteral("营业客流量分析报表 "), 37, L{QStringLiteral("营业客流量分析报表")}),
                   Sep(),
                   R(QStringLiteral("营业日计次消费明细报表"), 400, L{QStringLiteral("营业日计次消费明细报表")}),
                   R(QStringLiteral("营业日计次消费汇总报表"), 401, L{QStringLiteral("营业日计次消费汇总报表")}),
                   Sep(),
                   R(QStringLiteral("员工材料用量统计"), 46),
                   R(QStringLiteral("营业材料用量汇总统计"), 45),
                   Sep(),
                   R(QStringLiteral("项目消费排行"), 8),
                   R(QStringLiteral("产品销售排行"), 9, L{QStringLiteral("畅销产品报表")})}});

    // The windows of this menu are built with W and get no ReportTitle; the reports get theirs
    // through R. 会员余额余次表 is the one report here with busy set, which is what the true after its
    // links means.
    menus.append(
        {QStringLiteral("会员管理"),
         {W(QStringLiteral("会员信息"), QStringLiteral("TForm_KH_WH"), L{QStringLiteral("会员信息")},
            QStringLiteral("system-users"), {}, true),
          W(QStringLiteral("会员办卡"), QStringLiteral("TForm_KH_MK"), L{QStringLiteral("会员办卡")},
            QStringLiteral("contact-new"), {{QStringLiteral("FormMode"), 1}}),
          // InitCardNo is the main window's DepositCardNo, set when the entry runs.
          W(QStringLiteral("会员存款续次"), QStringLiteral("TForm_HY_CK"), L{QStringLiteral("存款续次")},
            QStringLiteral("list-add")),
          W(QStringLiteral("会员余额余次查询"), QStringLiteral("TForm_HY_CXYE"), L{QStringLiteral("会员查询")},
            QStringLiteral("edit-find")),
          Sep(),
          W(QStringLiteral("会员补卡"), QStringLiteral("TForm_HY_BK")),
          W(QStringLiteral("会员卡挂失"), QStringLiteral("TForm_HYK_GS")),
          W(QStringLiteral("会员卡激活"), QStringLiteral("TForm_HYK_QXGS")),
          W(QStringLiteral("会员销卡"), QStringLiteral("TForm_HY_TK")),
          W(QStringLiteral("会员卡转账"), QStringLiteral("TForm_HYK_ZZ")),
          W(QStringLiteral("会员卡续期"), QStringLiteral("TForm_HY_XQ")),
          W(QStringLiteral("会员卡附属卡"), QStringLiteral("TForm_HY_FK")),
          Sep(),
          W(QStringLiteral("会员卡密码修改"), QStringLiteral("TForm_HY_CPWD"), L{QStringLiteral("修改密码")},
            QStringLiteral("system-lock-screen")),
          W(QStringLiteral("会员卡密码清除"), QStringLiteral("TForm_HY_EPWD")),
          W(QStringLiteral("会员卡密码批量设置"), QStringLiteral("TForm_INIT_PWD")),
          Sep(),
          W(QStringLiteral("会员卡自动升级设置"), QStringLiteral("TForm_KSJ")),
          W(QStringLiteral("会员Excel数据导入"), QStringLiteral("TForm_INPUT_HY")),
          W(QStringLiteral("会员卡更改类型"), QStringLiteral("TForm_HYK_CTYPE")),
          W(QStringLiteral("会员卡历史数据修改"), QStringLiteral("TForm_HYK_MOD")),
          Sep(),
          R(QStringLiteral("会员余额余次表"), 11, L{QStringLiteral("会员卡余额余次表")}, true),
          R(QStringLiteral("会员办卡明细表"), 13, L{QStringLiteral("会员办卡明细表")}),
          R(QStringLiteral("会员办卡汇总表"), 113),
          R(QStringLiteral("会员汇总表"), 202),
          Sep(),
          R(QStringLiteral("会员卡存款明细表"), 12, L{QStringLiteral("会员卡存款明细表")}),
          R(QStringLiteral("会员卡存次明细表"), 62, L{QStringLiteral("会员卡存次明细表")}),
          R(QStringLiteral("会员补卡明细表"), 14, L{QStringLiteral("会员补卡明细表")}),
          R(QStringLiteral("会员销卡明细表"), 15, L{QStringLiteral("会员销卡明细表")}),
          R(QStringLiteral("会员卡转账明细表"), 16, L{QStringLiteral("会员卡转账明细表")}),
          R(QStringLiteral("会员卡挂失明细表"), 17, L{QStringLiteral("会员卡挂失明细表")}),
          R(QStringLiteral("会员卡激活明细表"), 32, L{QStringLiteral("会员卡激活明细表")}),
          R(QStringLiteral("会员卡变更明细表"), 47, L{QStringLiteral("会员卡变更明细表")}),
          R(QStringLiteral("会员卡续期明细表"), 54)}});

    // 顾客回访管理 has two links, so the page gets two controls for one item, 顾客回访提醒 and 顾客回访, both with
    // the right of that item. Their order counts, since buildPages treats the first link
    // differently.
    menus.append(
        {QStringLiteral("会员服务"),
         {W(QStringLiteral("烫发资料管理"), QStringLiteral("TForm_TFZL"), L{QStringLiteral("烫发资料")},
            QStringLiteral("x-office-document")),
          W(QStringLiteral("染发资料管理"), QStringLiteral("TForm_RFZL"), L{QStringLiteral("染发资料")},
            QStringLiteral("x-office-drawing")),
          W(QStringLiteral("会员健康档案管理"), QStringLiteral("TForm_JKDA"), L{QStringLiteral("健康档案")},
            QStringLiteral("x-office-address-book")),
          W(QStringLiteral("皮肤检测档案管理"), QStringLiteral("TForm_HLJH"), L{QStringLiteral("皮肤检测")},
            QStringLiteral("camera-photo")),
          W(QStringLiteral("美体档案管理"), QStringLiteral("TForm_SSJL"), L{QStringLiteral("美体记录")},
            QStringLiteral("emblem-favorite")),
          Sep(),
          W(QStringLiteral("顾客预约管理"), QStringLiteral("TForm_GK_YY"), L{QStringLiteral("顾客预约")},
            QStringLiteral("appointment-new")),
          W(QStringLiteral("顾客预约提醒"), QStringLiteral("TForm_YY_TX"), L{QStringLiteral("顾客预约提醒")},
            QStringLiteral("x-office-calendar")),
          W(QStringLiteral("顾客回访管理"), QStringLiteral("TForm_HF_TX"),
            L{QStringLiteral("顾客回访提醒"), QStringLiteral("顾客回访")}, QStringLiteral("mail-reply-sender")),
          W(QStringLiteral("会员还款管理"), QStringLiteral("TForm_HKMAN"), L{QStringLiteral("会员还款")},
            QStringLiteral("edit-undo")),
          Sep(),
          R(QStringLiteral("会员消费明细查询"), 52, L{QStringLiteral("会员消费明细表")}),
          R(QStringLiteral("会员消费单项统计"), 900),
          R(QStringLiteral("会员消费排行"), 7, L{QStringLiteral("会员消费排行")}),
          R(QStringLiteral("会员积分排行"), 10, L{QStringLiteral("会员积分排行榜")}),
          R(QStringLiteral("会员还款明细表"), 40, L{QStringLiteral("会员还款明细表")}),
          Sep(),
          W(QStringLiteral("会员生日提醒"), QStringLiteral("TForm_BIR_TX"), L{QStringLiteral("会员生日提醒")},
            QStringLiteral("emblem-important")),
          W(QStringLiteral("会员欠款提醒"), QStringLiteral("TForm_QK_TX"), L{QStringLiteral("会员欠款提醒")},
            QStringLiteral("dialog-warning")),
          R(QStringLiteral("会员积分提醒"), 9000, L{QStringLiteral("会员积分提醒")}),
          R(QStringLiteral("会员卡余额不足提醒"), 300, L{QStringLiteral("会员卡余额不足提醒")}),
          R(QStringLiteral("会员卡余次不足提醒"), 301, L{QStringLiteral("会员卡余次不足提醒")}),
          R(QStringLiteral("会员卡即将到期提醒"), 302, L{QStringLiteral("会员卡即将到期提醒")}),
          R(QStringLiteral("会员介绍人报表"), 309)}});

    // Report 39 is 个人考勤汇总表 in the menu and 出勤汇总报表 on the page. The wordings may differ because a
    // page control stores the right of its item beside its own text.
    menus.append({QStringLiteral("员工考勤"),
                  {W(QStringLiteral("班次设置"), QStringLiteral("TForm_KQ_SET"), L{QStringLiteral("班次设置")},
                     QStringLiteral("preferences-system")),
                   W(QStringLiteral("员工排班"), QStringLiteral("TForm_PB"), L{QStringLiteral("员工排班")},
                     QStringLiteral("x-office-calendar")),
                   W(QStringLiteral("考勤打卡"), QStringLiteral("TForm_KQDK"), L{QStringLiteral("考勤打卡")},
                     QStringLiteral("appointment-new")),
                   W(QStringLiteral("手工签卡"), QStringLiteral("TForm_KQDK_SG"), L{QStringLiteral("手工签卡")},
                     QStringLiteral("accessories-text-editor")),
                   W(QStringLiteral("修改考勤记录"), QStringLiteral("TForm_KQ_MOD"), L{QStringLiteral("修改考勤")},
                     QStringLiteral("document-properties")),
                   Sep(),
                   R(QStringLiteral("进出店明细表"), 38, L{QStringLiteral("进出店明细表")}),
                   R(QStringLiteral("个人考勤明细表"), 48, L{QStringLiteral("个人考勤明细表")}),
                   R(QStringLiteral("个人请假明细表"), 148, L{QStringLiteral("个人请假明细表")}),
                   R(QStringLiteral("个人考勤汇总表"), 39, L{QStringLiteral("出勤汇总报表")})}});

    // TForm_JF_MXB stands behind two items of the next menu: 员工奖罚 without this input, 员工奖罚明细表 with
    // ReadOnlyView 1. Their captions differ, so a user can be given the right to one without the
    // other.
    const QVariantMap readOnly{{QStringLiteral("ReadOnlyView"), 1}};
    menus.append(
        {QStringLiteral("工资管理"),
         {W(QStringLiteral("员工提成设置"), QStringLiteral("TForm_BASE_YGTCSET"), L{QStringLiteral("提成设置")},
            QStringLiteral("preferences-system")),
          W(QStringLiteral("工资项目设置"), QStringLiteral("TForm_GZXM"), L{QStringLiteral("工资项目")},
            QStringLiteral("x-office-spreadsheet-template")),
          W(QStringLiteral("店规设定"), QStringLiteral("TForm_DGSD"), L{QStringLiteral("店规设定")},
            QStringLiteral("x-office-document")),
          T(QStringLiteral("员工奖罚"), QStringLiteral("TForm_JF_MXB"), L{QStringLiteral("员工奖罚")},
            QStringLiteral("emblem-important")),
          Sep(),
          T(QStringLiteral("工资核算(按月)"), QStringLiteral("TForm_GZ_BILL"), L{QStringLiteral("工资核算")},
            QStringLiteral("accessories-calculator")),
          T(QStringLiteral("工资核算(按日)"), QStringLiteral("TForm_GZ_MD_BILL"), {},
            QStringLiteral("accessories-calculator")),
          T(QStringLiteral("打印工资单"), QStringLiteral("TForm_GZ_BILL_PT"), {}, QStringLiteral("document-print")),
          W(QStringLiteral("前台提成重新计算"), QStringLiteral("TForm_TC_INIT"), {}, QStringLiteral("view-refresh")),
          Sep(),
          T(QStringLiteral("员工奖罚明细表"), QStringLiteral("TForm_JF_MXB"), L{QStringLiteral("员工奖罚明细表")},
            QStringLiteral("x-office-spreadsheet"), readOnly),
          R(QStringLiteral("员工工资提成汇总报表"), 18, L{QStringLiteral("员工工资提成汇总报表")}),
          W(QStringLiteral("打印员工业绩小票"), QStringLiteral("TForm_PYJ"), {}, QStringLiteral("document-print"))}});

    // TForm_YGYJ_BILL serves two items, 员工业绩汇总表 with ReportMode 2 and 员工业绩汇总表(按日) with ReportMode
    // 1; apart from the title, that input is the whole difference in what the window is given.
    // 员工业绩排行榜 and 员工业绩汇总表 are also targets of items in 老板决策, so renaming either of them here needs
    // the same change in the As calls there.
    menus.append(
        {QStringLiteral("员工业绩报表"),
         {R(QStringLiteral("员工服务业绩明细表"), 33, L{QStringLiteral("员工服务项目业绩明细表")}),
          R(QStringLiteral("员工服务业绩汇总表"), 133, L{QStringLiteral("员工服务项目业绩汇总表")}),
          R(QStringLiteral("员工服务业绩单项统计表"), 134, L{QStringLiteral("员工服务业绩单项统计表")}),
          R(QStringLiteral("员工外卖业绩明细表"), 34, L{QStringLiteral("员工销售产品业绩明细表")}),
          R(QStringLiteral("员工售卡业绩明细表"), 35, L{QStringLiteral("员工售卡业绩明细表")}),
          R(QStringLiteral("员工存款业绩明细表"), 36, L{QStringLiteral("员工存款业绩明细表")}),
          R(QStringLiteral("员工还款业绩明细表"), 96, L{QStringLiteral("员工还款业绩明细表")}),
          Sep(),
          T(QStringLiteral("员工客数统计表"), QStringLiteral("TForm_KS_RP"), L{QStringLiteral("员工客数统计表")},
            QStringLiteral("system-users"), {}, true),
          R(QStringLiteral("员工提成明细表"), 53, L{QStringLiteral("员工提成明细表")}),
          R(QStringLiteral("员工提成分析表"), 51, L{QStringLiteral("员工提成分析表")}),
          T(QStringLiteral("员工业绩汇总表"), QStringLiteral("TForm_YGYJ_BILL"), L{QStringLiteral("员工业绩汇总表")},
            QStringLiteral("x-office-spreadsheet-template"), {{QStringLiteral("ReportMode"), 2}}),
          T(QStringLiteral("员工分组业绩统计表"), QStringLiteral("TForm_FZYJ_BILL"),
            L{QStringLiteral("员工分组业绩统计表")}, QStringLiteral("x-office-presentation"), {}, true),
          T(QStringLiteral("员工业绩排行榜"), QStringLiteral("TForm_GZ_MD_RP"),
            L{QStringLiteral("员工业绩排行榜"), QStringLiteral("员工业绩排行榜(按月)")},
            QStringLiteral("emblem-favorite")),
          T(QStringLiteral("员工业绩汇总表(按日)"), QStringLiteral("TForm_YGYJ_BILL"),
            L{QStringLiteral("员工业绩汇总表(按日)")}, QStringLiteral("x-office-calendar"),
            {{QStringLiteral("ReportMode"), 1}}),
          Sep(),
          R(QStringLiteral("员工创客业绩统计"), 203)}});

    // 产品入库 and 顾客退货 name the same window, TForm_KC_RK; the first passes no input, the second
    // ReturnMode 1. Losing that input would make the two entries identical. 库存清零 has no link and
    // so no control on the page.
    menus.append(
        {QStringLiteral("产品管理"),
         {W(QStringLiteral("产品入库"), QStringLiteral("TForm_KC_RK"), L{QStringLiteral("产品入库")},
            QStringLiteral("go-down")),
          W(QStringLiteral("产品出库"), QStringLiteral("TForm_KC_CK"), L{QStringLiteral("产品出库")},
            QStringLiteral("go-up")),
          W(QStringLiteral("顾客退货"), QStringLiteral("TForm_KC_RK"), L{QStringLiteral("顾客退货")},
            QStringLiteral("edit-undo"), {{QStringLiteral("ReturnMode"), 1}}),
          W(QStringLiteral("库存盘点"), QStringLiteral("TForm_KC_PD"), L{QStringLiteral("库存盘点")},
            QStringLiteral("edit-select-all")),
          W(QStringLiteral("库存清零"), QStringLiteral("StockToZero")),
          W(QStringLiteral("查询库存"), QStringLiteral("TForm_CP_KCTJ"), L{QStringLiteral("查询库存")},
            QStringLiteral("system-search")),
          Sep(),
          R(QStringLiteral("产品入库明细表"), 19, L{QStringLiteral("产品入库明细表")}),
          R(QStringLiteral("产品入库汇总报表(按产品)"), 21, L{QStringLiteral("产品入库汇总报表(按产品)")}),
          R(QStringLiteral("产品入库汇总报表(按入库方式)"), 30, L{QStringLiteral("产品入库汇总报表(按入库方式)")}),
          R(QStringLiteral("产品出库明细报表"), 22, L{QStringLiteral("产品出库明细报表")}),
          R(QStringLiteral("产品出库汇总报表(按产品)"), 23, L{QStringLiteral("产品出库汇总报表(按产品)")}),
          R(QStringLiteral("产品出库汇总报表(按出库方式)"), 31, L{QStringLiteral("产品出库汇总报表(按出库方式)")}),
          R(QStringLiteral("产品保质到期统计表"), 25, L{QStringLiteral("产品保质到期统计表")}),
          Sep(),
          W(QStringLiteral("产品库存提醒"), QStringLiteral("TForm_CP_KCTX"), L{QStringLiteral("产品库存提醒")},
            QStringLiteral("dialog-warning"))}});

    // The controls of the page come out in the order of this list: the two windows, then reports
    // 28, 29, 26 and 27. Sorting the reports by number would put income before expenses, in the
    // menu data and on the page alike.
    menus.append({QStringLiteral("收支管理"),
                  {W(QStringLiteral("其他收支项目设置"), QStringLiteral("TForm_DSZ_SET"),
                     L{QStringLiteral("其他收支项目")}, QStringLiteral("preferences-system")),
                   W(QStringLiteral("店内其他收支登记"), QStringLiteral("TForm_SZ_MAN"),
                     L{QStringLiteral("其他收支登记")}, QStringLiteral("accessories-text-editor")),
                   Sep(),
                   R(QStringLiteral("日常支出明细报表"), 28, L{QStringLiteral("日常支出明细报表")}),
                   R(QStringLiteral("日常支出汇总报表"), 29, L{QStringLiteral("日常支出汇总报表")}),
                   R(QStringLiteral("日常收入明细报表"), 26, L{QStringLiteral("日常收入明细报表")}),
                   R(QStringLiteral("日常收入汇总报表"), 27, L{QStringLiteral("日常收入汇总报表")})}});

    // The blank at the end of "兑换现金明细表 " belongs to the caption. ItemVisible and the title trim
    // it, so the line in a user's right list has to be without it, as the page link is.
    menus.append({QStringLiteral("积分管理"),
                  {W(QStringLiteral("积分礼品设置"), QStringLiteral("TForm_LP"), L{QStringLiteral("礼品设置")},
                     QStringLiteral("preferences-system")),
                   W(QStringLiteral("积分兑礼品"), QStringLiteral("TForm_JFDH"), L{QStringLiteral("积分兑换")},
                     QStringLiteral("emblem-favorite")),
                   W(QStringLiteral("积分返现金"), QStringLiteral("TForm_JFFX"), L{QStringLiteral("积分返现")},
                     QStringLiteral("go-jump")),
                   W(QStringLiteral("积分修改"), QStringLiteral("TForm_KFQL"), L{QStringLiteral("积分修改")},
                     QStringLiteral("document-properties")),
                   Sep(),
                   R(QStringLiteral("积分兑换商品明细表"), 43, L{QStringLiteral("兑换商品明细表")}),
                   R(QStringLiteral("兑换现金明细表 "), 200, L{QStringLiteral("兑换现金明细表")}),
                   R(QStringLiteral("积分兑换商品汇总表"), 44, L{QStringLiteral("兑换商品汇总报表")}),
                   R(QStringLiteral("兑换现金汇总报表"), 201, L{QStringLiteral("兑换现金汇总报表")})}});

    // Four items of the next menu share one window and differ by ChartMode, 1 to 4. The link is an
    // argument of its own because it can be shorter than the caption: 顾客增长分析 is 顾客增长 on the page,
    // while its title stays the full caption.
    const auto chart = [](const QString &caption, int mode, const QString &link) {
        return T(caption, QStringLiteral("TForm_LB_JC"), {link}, QStringLiteral("x-office-presentation"),
                 {{QStringLiteral("ChartMode"), mode}});
    };
    Item lapsing = R(QStringLiteral("哪些会员要流失了"), 42, L{QStringLiteral("哪些会员要流失了")});
    // Replaces the title that R has just taken from the caption. The window is given the longer
    // text, while caption and page link keep the short one, so the line in a user's right list
    // stays short too.
    lapsing.inputs.insert(Title, QStringLiteral("哪些会员要流失了(查询会员多长时间没有来消费)"));
    // Three items here come from As and run items of earlier menus: 畅销产品报表 leads to 产品销售排行 in
    // 收银管理, the other two to items of the same caption in 员工业绩报表. An item may share the caption of
    // its target because Target passes over items whose sameAs is set, so the search cannot stop
    // at the item it started from.
    menus.append(
        {QStringLiteral("老板决策"),
         {chart(QStringLiteral("收入分析"), 1, QStringLiteral("收入分析")),
          chart(QStringLiteral("支出分析"), 2, QStringLiteral("支出分析")),
          chart(QStringLiteral("利润分析"), 3, QStringLiteral("利润分析")),
          chart(QStringLiteral("顾客增长分析"), 4, QStringLiteral("顾客增长")),
          Sep(),
          As(QStringLiteral("畅销产品报表"), QStringLiteral("产品销售排行"), L{QStringLiteral("畅销产品报表")}),
          As(QStringLiteral("员工业绩排行榜"), QStringLiteral("员工业绩排行榜"),
             L{QStringLiteral("员工业绩排行榜"), QStringLiteral("员工业绩排行榜(按月)")}),
          lapsing,
          R(QStringLiteral("滞销品分析表"), 24, L{QStringLiteral("滞销品分析表")}),
          R(QStringLiteral("利润分析报表"), 49, L{QStringLiteral("利润分析报表")}),
          R(QStringLiteral("客流业绩分析报表"), 50, L{QStringLiteral("客流业绩分析报表")}),
          R(QStringLiteral("员工服务评价统计"), 500),
          Sep(),
          T(QStringLiteral("营业业绩报表(店面)"), QStringLiteral("TForm_DYJ_BILL"), L{QStringLiteral("营业业绩报表(店面)")},
            QStringLiteral("x-office-spreadsheet-template")),
          As(QStringLiteral("员工业绩汇总表"), QStringLiteral("员工业绩汇总表"), L{QStringLiteral("员工业绩汇总表")})}});

    // 员工职务设置, 员工分组设置 and 房间床位手牌设置 have no links, so the ten items of this menu give seven controls
    // on its page.
    menus.append(
        {QStringLiteral("基本资料"),
         {W(QStringLiteral("本店信息设置"), QStringLiteral("TForm_Base_DW"), L{QStringLiteral("本店信息")},
            QStringLiteral("go-home")),
          W(QStringLiteral("部门信息设置"), QStringLiteral("TForm_Base_BM"), L{QStringLiteral("部门设置")},
            QStringLiteral("network-workgroup")),
          W(QStringLiteral("员工职务设置"), QStringLiteral("TForm_YZW")),
          W(QStringLiteral("员工分组设置"), QStringLiteral("TForm_YG_FZ")),
          W(QStringLiteral("员工信息设置"), QStringLiteral("TForm_Base_YG"), L{QStringLiteral("员工设置")},
            QStringLiteral("system-users")),
          W(QStringLiteral("供应商信息设置"), QStringLiteral("TForm_CJ_WH"), L{QStringLiteral("供应商")},
            QStringLiteral("package-x-generic")),
          W(QStringLiteral("房间床位手牌设置"), QStringLiteral("TForm_SP_Set")),
          Sep(),
          W(QStringLiteral("服务项目设置"), QStringLiteral("TForm_BASE_FW"), L{QStringLiteral("服务项目")},
            QStringLiteral("preferences-desktop-theme")),
          W(QStringLiteral("销售产品设置"), QStringLiteral("TForm_CP"), L{QStringLiteral("产品设置")},
            QStringLiteral("package-x-generic")),
          W(QStringLiteral("会员卡类型设置"), QStringLiteral("TForm_BASE_HYCARD"), L{QStringLiteral("会员卡设置")},
            QStringLiteral("x-office-address-book"))}});

    // Four controls of the page 常用工具 come from this menu: 短信群发 and 发送短信 from one item, then 备份数据
    // and 数据上传. The three empty braces in 系统参数设置 stand for links, icon and inputs, which have to
    // be passed before busy can be.
    menus.append(
        {QStringLiteral("系统设置"),
         {W(QStringLiteral("系统用户|权限管理"), QStringLiteral("TForm_SYS_MAN")),
          W(QStringLiteral("数据字典管理"), QStringLiteral("TForm_DICT")),
          Sep(),
          W(QStringLiteral("清除历史数据"), QStringLiteral("TForm_Clear_DB")),
          W(QStringLiteral("数据库初始化"), QStringLiteral("TForm_INIT_DB")),
          W(QStringLiteral("修改登陆密码"), QStringLiteral("TForm_MOD_PWD")),
          Sep(),
          W(QStringLiteral("促销方案设置"), QStringLiteral("TForm_CX")),
          W(QStringLiteral("查看系统操作日志"), QStringLiteral("TForm_LOG")),
          W(QStringLiteral("报表自定义设计"), QStringLiteral("TForm_mkrpt")),
          W(QStringLiteral("系统参数设置"), QStringLiteral("TForm_SET"), {}, {}, {}, true),
          W(QStringLiteral("IC卡制卡"), QStringLiteral("TForm_MKIC")),
          Sep(),
          W(QStringLiteral("短信群发"), QStringLiteral("TForm_SMS"),
            L{QStringLiteral("短信群发"), QStringLiteral("发送短信")}, QStringLiteral("mail-message-new")),
          W(QStringLiteral("数据备份"), QStringLiteral("TForm_BK"), L{QStringLiteral("备份数据")},
            QStringLiteral("drive-harddisk")),
          W(QStringLiteral("数据上传[远程备份]"), QStringLiteral("DataUpload"), L{QStringLiteral("数据上传")},
            QStringLiteral("network-transmit")),
          W(QStringLiteral("数据恢复"), QStringLiteral("DataRestore"))}});

    // This menu has to stay behind the twelve that have a page; placed earlier, it would push each
    // menu after it onto the wrong page.
    menus.append({QStringLiteral("关于"), {W(QStringLiteral("关于本软件"), QStringLiteral("TForm_About"))}});
    return menus;
}

// The page of each menu with page controls: the first eleven menus have a
// page each, the controls of "系统设置" stand on "常用工具".
const QStringList PageCaptions{QStringLiteral("收银管理"), QStringLiteral("会员管理"), QStringLiteral("会员服务"),
                               QStringLiteral("员工考勤"), QStringLiteral("工资管理"), QStringLiteral("员工业绩"),
                               QStringLiteral("产品管理"), QStringLiteral("收支管理"), QStringLiteral("积分管理"),
                               QStringLiteral("老板决策"), QStringLiteral("基本资料"), QStringLiteral("常用工具")};

// A link added to an item in buildMenus becomes a control here without further work. There must be
// at least as many menus as page captions, since the menus are read by the index of the caption.
QList<MenuTree::Page> buildPages()
{
    QList<MenuTree::Page> pages;
    const QList<Menu> &menus = MenuTree::Menus();
    // The pairing goes by position and not by name: at index 5 the menu 员工业绩报表 fills the page
    // 员工业绩, and at index 11 系统设置 fills 常用工具. The loop ends with the captions, which leaves out 关于
    // at index 12.
    for (int i = 0; i < PageCaptions.size(); ++i) {
        MenuTree::Page page{PageCaptions[i], {}};
        for (const Item &item : menus[i].items) {
            // For an item made by As, the icon and the report test come from the item it runs,
            // since its own are not filled; for the others target is the item itself. The control
            // 畅销产品报表 on the page 老板决策 thus gets the icon of 产品销售排行.
            const Item &target = MenuTree::Target(item);
            // One control for each link, in their order. The entry is left empty because the
            // control names a menu item instead. The flag is true at most once for an item: for
            // its first link, and only when the target is not a report. A report's controls
            // therefore all have it false.
            for (int k = 0; k < item.pageLinks.size(); ++k)
                page.controls.append({item.pageLinks[k], item.right(), QString(), k == 0 && !target.isReport(),
                                      target.icon});
        }
        pages.append(page);
    }
    // Controls of the tools page that no menu item has.
    pages.last().controls.append({QStringLiteral("计算器"), QString(), MenuTree::CalculatorCommand, true,
                                  QStringLiteral("accessories-calculator")});
    // Like the control before it, this one has an empty item text, for which PageControlVisible
    // returns true whatever the rights and the trade variant. It carries its own entry, as there
    // is no item to take one from. last() means the page 常用工具 only while that caption stands at
    // the end of PageCaptions.
    pages.last().controls.append(
        {QStringLiteral("备忘录"), QString(), QStringLiteral("TForm_BWL"), true, QStringLiteral("x-office-calendar")});
    return pages;
}
} // namespace

// The list does not change once it is built, so the pointers and references into it that FindItem
// and Target return stay valid while the program runs. The first call must not come from the
// initialiser of a global object in another source file: Title might not be constructed by then.
const QList<Menu> &MenuTree::Menus()
{
    static const QList<Menu> menus = buildMenus();
    return menus;
}

// Blanks around the wanted caption are ignored, but case counts, unlike in the right list. Null
// means that no item has this caption; MayRun turns that into a refusal.
const Item *MenuTree::FindItem(const QString &caption)
{
    const QString wanted = caption.trimmed();
    // Both loops have to bind by reference: the address returned must be that of the item in the
    // static list, and the address of a loop copy would be dead on return. Separators are skipped
    // so that "-" does not find one.
    for (const Menu &menu : Menus())
        for (const Item &item : menu.items)
            if (!item.isSeparator() && item.right() == wanted) return &item;
    return nullptr;
}

// Follows sameAs for one step. Only items with an empty sameAs are accepted as targets, so an As
// item that names another As item is not resolved, and there is no cycle to run into. The result
// can be the argument itself, so the item passed in must outlive the reference; a temporary must
// not be passed.
const Item &MenuTree::Target(const Item &item)
{
    if (item.sameAs.isEmpty()) return item;
    for (const Menu &menu : Menus())
        for (const Item &other : menu.items)
            if (other.sameAs.isEmpty() && other.right() == item.sameAs) return other;
    // No target has that right, and the item comes back as it is, with sameAs still set. A
    // misspelt name in an As call raises nothing here: it gives an item whose entry is empty.
    return item;
}

// buildPages calls Menus(), so the menus are built on the way when nothing has asked for them yet.
// The dependency has to stay one-way: if buildMenus called Pages(), the initialisation of the
// static lists would re-enter itself, which is undefined behaviour.
const QList<MenuTree::Page> &MenuTree::Pages()
{
    static const QList<Page> pages = buildPages();
    return pages;
}

// A button either names a menu item and leaves its entry empty, or has no item and brings an entry
// of its own. The flag is needsRight, and ToolButtonVisible tests the button's caption and not the
// item's: 会员管理 names the item 会员信息 but shows with the right 会员管理, which is also the caption of a
// menu. The item names repeat captions from buildMenus in full, as "数据上传[远程备份]" does, so a renamed
// item has to be renamed here too.
const QList<MenuTree::ToolButton> &MenuTree::ToolBar()
{
    static const QList<ToolButton> tools{
        {QStringLiteral("前台收银"), QStringLiteral("前台收银"), QString(), true, QStringLiteral("document-new")},
        {QStringLiteral("店长看板"), QStringLiteral("店长看板"), QString(), false,
         QStringLiteral("utilities-system-monitor")},
        {QStringLiteral("会员管理"), QStringLiteral("会员信息"), QString(), true, QStringLiteral("system-users")},
        {QStringLiteral("交接换班"), QString(), ShiftChangeCommand, false, QStringLiteral("view-refresh")},
        {QStringLiteral("锁屏"), QString(), QStringLiteral("TForm_Lock"), false, QStringLiteral("system-lock-screen")},
        {QStringLiteral("短信群发"), QStringLiteral("短信群发"), QString(), false, QStringLiteral("mail-message-new")},
        {QStringLiteral("数据上传"), QStringLiteral("数据上传[远程备份]"), QString(), false,
         QStringLiteral("network-transmit")},
        {QStringLiteral("使用帮助"), QString(), HelpCommand, false, QStringLiteral("help-browser")},
        {QStringLiteral("关于"), QString(), QStringLiteral("TForm_About"), false, QStringLiteral("dialog-information")},
        {QStringLiteral("退出系统"), QString(), ExitCommand, false, QStringLiteral("system-log-out")}};
    return tools;
}
