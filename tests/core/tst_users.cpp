// System users: the check of a typed password and its digest, the
// authorisation prompt, the rights tree and the right list it writes, the user
// editor's save, the own-password change and the password recovery.
#include "core/Errors.h"
#include "core/ListModel.h"
#include "core/Passwords.h"
#include "core/RightsTree.h"
#include "core/TradeVariant.h"
#include "core/Users.h"
#include "support/TestShop.h"
#include "support/UserDigests.h"

namespace {
using Result = Users::Authorisation::Result;

// The administrator "admin" / "admin1"; the cashier "cashier" / "c123", who
// holds the special right 2 (card cancellation) and has a security question
// with the answer "0101"; the stylist "stylist" / "s9", no question.
class UsersShop : public TestShop
{
public:
    // Row 1 is updated, not inserted, so the base shop must already hold the administrator. The
    // other two rows get the fixed IDs 2 and 3, which the tests use as literals; editorSave also
    // relies on 3 being the highest ID.
    UsersShop()
    {
        const QString admin = UserDigests::Admin();
        const QString cashier = UserDigests::Cashier();
        const QString answer = UserDigests::CashierAnswer();
        const QString stylist = UserDigests::Stylist();
        exec(QStringLiteral("UPDATE BASE_USER SET NAME = 'admin', PWD = ? WHERE ID = 1"), {admin});
        // QX is one text joined by CR LF, a menu caption followed by the captions of its items,
        // the same form that savingRightsWritesTreeOrder expects back. Only SQX2 is given; the
        // other SQX columns are left to the table's defaults.
        exec(QStringLiteral("INSERT INTO BASE_USER (ID, NAME, PWD, QX, SQX2, TW, DA) VALUES (2, 'cashier', ?, ?, '1', ?, ?)"),
             {cashier, QStringLiteral("收银管理\r\n前台收银"), QStringLiteral("我的生日？"), answer});
        exec(QStringLiteral("INSERT INTO BASE_USER (ID, NAME, PWD) VALUES (3, 'stylist', ?)"), {stylist});
    }

    // The data module as the login leaves it for that user.
    void logIn(int id)
    {
        // The rights are copied once here. A later UPDATE of BASE_USER does not reach the data
        // module until logIn runs again, and authorisationReadsTheStoredRight depends on that gap.
        dm.CurUserID = id;
        dm.CurUser = scalar(QStringLiteral("SELECT NAME FROM BASE_USER WHERE ID = ?"), {id}).toString();
        dm.UserSQX.clear();
        // The list is filled in column order, so index n - 1 holds SQXn. It is cleared first, as a
        // second login would otherwise append behind the first user's values.
        for (int n = 1; n <= 8; ++n)
            dm.UserSQX.append(scalar(QStringLiteral("SELECT SQX%1 FROM BASE_USER WHERE ID = ?").arg(n), {id}).toString());
    }

    // A bound parameter can stand for a value but not for a column, so the field name goes into
    // the SQL text and only the ID is bound. NULL comes back as an empty string, the same as an
    // empty text.
    QString stored(const QString &field, int id)
    {
        // Field names come from the tests' own tables, never from input.
        return scalar(QStringLiteral("SELECT %1 FROM BASE_USER WHERE ID = ?").arg(field), {id}).toString();
    }
    // Both conditions matter: a password left in plain text fails here even if it equals the typed
    // one, so each use also proves that the column holds a digest.
    bool passwordIs(int id, const QString &typed)
    {
        const QString value = stored(QStringLiteral("PWD"), id);
        return Passwords::IsDigest(value) && Passwords::Matches(value, typed);
    }
};

// The list of "系统用户管理" over the shop's users.
struct UserList
{
    // The rows are fetched at once because rowOf looks only at loaded rows. Both pick lists are
    // empty.
    explicit UserList(UsersShop &shop) : model(shop.db(), QStringLiteral("BASE_USER"))
    {
        Users::SetupList(model, std::make_shared<PickList>(), std::make_shared<PickList>());
        model.fetchAll();
    }
    // Finds the row by ID, so that no test depends on the sort order of the list. The callers use
    // the result unchecked, so the ID they ask for must exist; -1 is no valid row.
    int rowOf(int id) const
    {
        for (int r = 0; r < model.rowCountLoaded(); ++r)
            if (model.value(r, QStringLiteral("ID")).toInt() == id) return r;
        return -1;
    }
    // Works on the database of the shop passed in, so each test declares the shop before the list
    // and the list is destroyed first.
    ListModel model;
};

// Returns a pointer into the caller's tree, so setting checked through it changes that tree; it
// holds only while the menus and items are not added to or removed. Menu and item must both match.
// The callers dereference the result directly, so the pair has to exist in the variant's tree.
RightsTree::Item *findItem(RightsTree::Tree &tree, const QString &menu, const QString &caption)
{
    for (RightsTree::Menu &m : tree)
        if (m.caption == menu)
            for (RightsTree::Item &item : m.items)
                if (item.caption == caption) return &item;
    return nullptr;
}

// Looks through every menu, so a false result means that the caption is nowhere in the tree, not
// just missing from one menu.
bool treeHas(const RightsTree::Tree &tree, const QString &caption)
{
    for (const RightsTree::Menu &m : tree)
        for (const RightsTree::Item &item : m.items)
            if (item.caption == caption) return true;
    return false;
}
} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds. The
// slots that need users build their own UsersShop, so each row starts from the same three users
// and may change them freely.
class TestUsers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // ---- the authorisation prompt --------------------------------------------------
    void authorisation_data()
    {
        // The result travels as an int, so that one value serves both as the expected code and as
        // the key into the table of messages.
        QTest::addColumn<int>("user");
        QTest::addColumn<int>("rightIndex");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("result");
        const int ok = int(Result::Authorised), admin = int(Result::WrongAdmin), own = int(Result::WrongOwn),
                  empty = int(Result::Empty);
        // Index 0 asks for the administrator's password whoever is logged in: the cashier's own
        // "c123" gives WrongAdmin, although it is a valid password for that user.
        QTest::newRow("index 0, administrator's password") << 2 << 0 << "admin1" << ok;
        QTest::newRow("index 0, own password") << 2 << 0 << "c123" << admin;
        QTest::newRow("index 0, empty") << 2 << 0 << "" << empty;
        QTest::newRow("right not held, administrator's password") << 2 << 1 << "admin1" << ok;
        QTest::newRow("right not held, own password") << 2 << 1 << "c123" << admin;
        // For a right the user holds, the rule turns round: the own password is the only one
        // accepted, and even the administrator's is refused with WrongOwn.
        QTest::newRow("right held, own password") << 2 << 2 << "c123" << ok;
        QTest::newRow("right held, administrator's password") << 2 << 2 << "admin1" << own;
        QTest::newRow("right held, wrong password") << 2 << 2 << "c12" << own;
        QTest::newRow("right held, empty") << 2 << 2 << "" << empty;
        // There are only SQX1 to SQX8, so 9 counts as a right not held and the administrator's
        // password is wanted.
        QTest::newRow("no special right 9") << 2 << 9 << "c123" << admin;
        QTest::newRow("administrator, index 0") << 1 << 0 << "admin1" << ok;
        QTest::newRow("administrator, right held") << 1 << 2 << "admin1" << ok;
        // The expected code is WrongOwn, not WrongAdmin: the administrator counts as a holder of
        // right 3 and is asked for the own password.
        QTest::newRow("administrator, wrong password") << 1 << 3 << "c123" << own;
        // The stylist's row was inserted without any SQX value, which must count as not held, just
        // like the explicit "0" that the cashier gets for right 1.
        QTest::newRow("user without rights, own password") << 3 << 3 << "s9" << admin;
    }
    void authorisation()
    {
        QFETCH(int, user);
        QFETCH(int, rightIndex);
        QFETCH(QString, typed);
        QFETCH(int, result);
        UsersShop shop;
        // Set before the login, so that the data module's copy and the stored value agree; the
        // case where they differ has its own test below.
        shop.exec(QStringLiteral("UPDATE BASE_USER SET SQX1 = '0' WHERE ID = 2"));
        shop.logIn(user);
        const Users::Authorisation check = Users::CheckAuthorisation(shop.dm, rightIndex, typed);
        QCOMPARE(int(check.result), result);
        // Failed has no entry because no row expects it. A missing key would look up as an empty
        // text, but the comparison of the result above would already have failed.
        static const QHash<int, QString> messages{{int(Result::Authorised), QString()},
                                                  {int(Result::Empty), QStringLiteral("密码为空，请录入密码")},
                                                  {int(Result::WrongAdmin), QStringLiteral("管理员密码错误，请重新录入密码")},
                                                  {int(Result::WrongOwn), QStringLiteral("密码错误，请录入密码")}};
        QCOMPARE(check.message, messages.value(result));
    }

    // The prompt reads the holder's right as stored when it asks, not as it
    // was at the login.
    void authorisationReadsTheStoredRight_data()
    {
        QTest::addColumn<QString>("storedNow");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("result");
        // Here the login copy says "1" and the table says "0". If the copy were used, "c123" would
        // be accepted; WrongAdmin shows that the table was read.
        QTest::newRow("taken away, own password refused") << "0" << "c123" << int(Result::WrongAdmin);
        QTest::newRow("taken away, administrator's password") << "0" << "admin1" << int(Result::Authorised);
        QTest::newRow("still held, own password") << "1" << "c123" << int(Result::Authorised);
        QTest::newRow("still held, administrator's password refused") << "1" << "admin1" << int(Result::WrongOwn);
    }
    void authorisationReadsTheStoredRight()
    {
        QFETCH(QString, storedNow);
        QFETCH(QString, typed);
        QFETCH(int, result);
        UsersShop shop;
        shop.logIn(2);
        // Makes sure that the data module's copy does hold right 2 before the table is changed,
        // otherwise the rows with "0" would prove nothing.
        QVERIFY(shop.dm.HasSpecialRight(2));
        shop.exec(QStringLiteral("UPDATE BASE_USER SET SQX2 = ? WHERE ID = 2"), {storedNow});
        QCOMPARE(int(Users::CheckAuthorisation(shop.dm, 2, typed).result), result);
        // Granted after the login: the own password passes at once.
        shop.exec(QStringLiteral("UPDATE BASE_USER SET SQX3 = ? WHERE ID = 2"), {storedNow});
        // The login is not repeated, so the copy still lacks right 3 whatever the table now says.
        QVERIFY(!shop.dm.HasSpecialRight(3));
        // The row's storedNow was written to right 3 as well: with "1" the own password passes,
        // with "0" it is refused. The typed column plays no part in this step.
        QCOMPARE(Users::CheckAuthorisation(shop.dm, 3, QStringLiteral("c123")).authorised(), storedNow == "1");
    }

    // The renamed column makes the password query fail, and the failure must come back as the
    // result Failed, not as an exception. The typed password is the right one, so only the
    // database error can keep it from being authorised.
    void authorisationSwallowsDatabaseErrors()
    {
        UsersShop shop;
        shop.logIn(2);
        shop.exec(QStringLiteral("ALTER TABLE BASE_USER RENAME COLUMN PWD TO PWD_GONE"));
        const Users::Authorisation check = Users::CheckAuthorisation(shop.dm, 0, QStringLiteral("admin1"));
        QCOMPARE(check.result, Result::Failed);
        QVERIFY(!check.authorised());
    }

    // ---- stored secrets ----------------------------------------------------------------
    void storedSecret_data()
    {
        QTest::addColumn<bool>("answer"); // DA, else PWD
        QTest::addColumn<QString>("stored"); // "-": the cashier's digest as it is
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        QTest::newRow("digest, right") << false << "-" << "c123" << true;
        // Differs from "c123" only in case, so passwords are case-sensitive, unlike the login name
        // looked up below.
        QTest::newRow("digest, wrong") << false << "-" << "C123" << false;
        QTest::newRow("plain, right") << false << "pw" << "pw" << true;
        // The trailing blank counts: what is typed is compared untrimmed.
        QTest::newRow("plain, wrong") << false << "pw" << "pw " << false;
        // An empty stored value must not match an empty entry, otherwise a user without a password
        // could be entered by typing nothing.
        QTest::newRow("plain, empty typed") << false << "" << "" << false;
        QTest::newRow("answer digest, right") << true << "-" << "0101" << true;
        QTest::newRow("answer plain, right") << true << "上海" << "上海" << true;
        QTest::newRow("answer plain, wrong") << true << "上海" << "北京" << false;
    }
    void storedSecret()
    {
        QFETCH(bool, answer);
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        UsersShop shop;
        const QString field = answer ? QStringLiteral("DA") : QStringLiteral("PWD");
        const bool plain = stored != QLatin1String("-");
        if (plain) shop.exec(QStringLiteral("UPDATE BASE_USER SET %1 = ? WHERE ID = 2").arg(field), {stored});
        // Read after the optional UPDATE, so it is the value that CheckSecret finds, to be
        // compared with what it leaves behind.
        const QString before = shop.stored(field, 2);
        const auto secret = answer ? Users::Secret::Answer : Users::Secret::Password;
        // The name is given in capitals while the row holds "cashier": the lookup ignores case. A
        // match returns the user's ID, here 2, and a mismatch returns no value at all.
        const std::optional<int> found =
            Users::CheckSecret(shop.db(), Users::UserRef::ByName(QStringLiteral("CASHIER")), secret, typed);
        QCOMPARE(found.has_value(), matches);
        if (matches) QCOMPARE(*found, 2);
        const QString after = shop.stored(field, 2);
        if (matches && plain) {
            // A plain value that matched is now its digest.
            QVERIFY(Passwords::IsDigest(after));
            QVERIFY(Passwords::Matches(after, typed));
        } else {
            // Covers two cases: a wrong entry, which must not convert a plain value, and a match
            // against a digest, which must not be written anew.
            QCOMPARE(after, before);
        }
    }

    // ---- the rights tree -------------------------------------------------------------
    void rightsTreeOfVariant_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<QStringList>("present");
        // The two lists trade places between the variants: hair leaves out the first, beauty the
        // second. Nails and an empty variant leave out neither.
        const QStringList bedsAndHealth{QStringLiteral("房间床位手牌开单"), QStringLiteral("会员卡附属卡"),
                                        QStringLiteral("会员健康档案管理"), QStringLiteral("皮肤检测档案管理"),
                                        QStringLiteral("房间床位手牌设置")};
        const QStringList permAndDye{QStringLiteral("烫发资料管理"), QStringLiteral("染发资料管理")};
        // The body-care item is added to the expected ones because hair keeps it, though the other
        // beauty items go.
        QTest::newRow("hair") << TradeVariant::Hair << bedsAndHealth
                              << (permAndDye + QStringList{QStringLiteral("美体档案管理")});
        QTest::newRow("beauty") << TradeVariant::Beauty << permAndDye << bedsAndHealth;
        QTest::newRow("nails: nothing left out") << TradeVariant::Nails << QStringList() << (bedsAndHealth + permAndDye);
        QTest::newRow("no variant") << QString() << QStringList() << (bedsAndHealth + permAndDye);
    }
    void rightsTreeOfVariant()
    {
        QFETCH(QString, variant);
        QFETCH(QStringList, absent);
        QFETCH(QStringList, present);
        const RightsTree::Tree tree = RightsTree::Build(variant);
        // The number of menus is 13 for every row: a variant drops items, but not whole menus.
        QCOMPARE(tree.size(), 13);
        QCOMPARE(tree.first().caption, QStringLiteral("收银管理"));
        QCOMPARE(tree.first().items.first().caption, QStringLiteral("前台收银"));
        for (const QString &caption : absent) QVERIFY2(!treeHas(tree, caption), qPrintable(caption));
        for (const QString &caption : present) QVERIFY2(treeHas(tree, caption), qPrintable(caption));
        for (const RightsTree::Menu &menu : tree)
            for (const RightsTree::Item &item : menu.items) {
                // Captions are what the right list stores and compares, so they have to be free of
                // outer blanks, and no bare "-" may appear as if it were a right.
                QCOMPARE(item.caption, item.caption.trimmed());
                QVERIFY(item.caption != QLatin1String("-"));
            }
    }

    void rightsTreeChecksFromRightList()
    {
        // The list is flat, with menu and item captions mixed. The caption of the last menu, "关于",
        // is left out on purpose, while its single item is in.
        const QStringList rights{QStringLiteral("收银管理"), QStringLiteral("前台收银"), QStringLiteral("关于本软件"),
                                 QStringLiteral("营业收入对帐报表")};
        // The last argument is the switch that checks everything; with false, only the list
        // decides.
        RightsTree::Tree tree = RightsTree::Build(TradeVariant::Hair, rights, false);
        QVERIFY(findItem(tree, QStringLiteral("收银管理"), QStringLiteral("前台收银"))->checked);
        QVERIFY(findItem(tree, QStringLiteral("收银管理"), QStringLiteral("营业收入对帐报表"))->checked);
        // The caption of this item's menu is in the list, but that alone does not check the items
        // below it.
        QVERIFY(!findItem(tree, QStringLiteral("收银管理"), QStringLiteral("弹出钱箱"))->checked);
        QCOMPARE(tree[0].state(), RightsTree::Menu::State::Partly);
        QCOMPARE(tree[1].state(), RightsTree::Menu::State::Unchecked);
        // The state comes from the items: one of one is checked, so the menu is Checked although
        // its own caption was not in the list. Menu 0 has both kinds and is Partly.
        QCOMPARE(tree[12].state(), RightsTree::Menu::State::Checked); // "关于" has one item

        // With the switch on, the list is not needed: an empty one still gives a fully checked
        // tree.
        const RightsTree::Tree all = RightsTree::Build(TradeVariant::Hair, {}, true);
        for (const RightsTree::Menu &menu : all) QCOMPARE(menu.state(), RightsTree::Menu::State::Checked);
    }

    // ---- the user editor --------------------------------------------------------------
    void savingRightsWritesTreeOrder()
    {
        UsersShop shop;
        ScriptedMsg msg;
        UserList list(shop);
        // The row has to exist before LoadEdit, which fills the edit from a row of the model, also
        // for a new user.
        const int r = list.model.append();
        Users::UserEdit edit = Users::LoadEdit(list.model, r, TradeVariant::Hair);
        edit.name = QStringLiteral("前台小王");
        edit.password = edit.verify = QStringLiteral("w1");
        // Checked out of order; the caption with a trailing blank in the menu is stored trimmed.
        findItem(edit.rights, QStringLiteral("系统设置"), QStringLiteral("修改登陆密码"))->checked = true;
        findItem(edit.rights, QStringLiteral("会员管理"), QStringLiteral("会员销卡"))->checked = true;
        findItem(edit.rights, QStringLiteral("收银管理"), QStringLiteral("营业收入对帐报表"))->checked = true;
        findItem(edit.rights, QStringLiteral("收银管理"), QStringLiteral("前台收银"))->checked = true;
        // The array counts from 0 and the columns from 1, so special[1] is SQX2 and special[4] is
        // SQX5.
        edit.special[1] = true; // 会员卡销卡
        edit.special[4] = true; // no check box: stays "0"
        // An empty string means accepted; any other is the text of the refusal. ApplyEdit only
        // changes the row in the model, and the table is written by save.
        QCOMPARE(Users::ApplyEdit(list.model, r, edit), QString());
        QVERIFY(list.model.save());

        // The new row's ID is not known to the test, so the user is found by name.
        const QString id = QStringLiteral("(SELECT ID FROM BASE_USER WHERE NAME = '前台小王')");
        // Each menu with a checked item puts its own caption before those items, though the test
        // checked items only. The order is the tree's: the password item was checked first and
        // comes last, and "前台收银" precedes the report checked before it.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT QX FROM BASE_USER WHERE ID = ") + id).toString(),
                 QStringLiteral("收银管理\r\n前台收银\r\n营业收入对帐报表\r\n会员管理\r\n会员销卡\r\n系统设置\r\n修改登陆密码"));
        // Joining with NULL gives NULL in SQL, so this match also proves that all eight columns
        // were written. The one "1" is in place 2; place 5 stays "0" despite special[4].
        QCOMPARE(shop.scalar(QStringLiteral("SELECT SQX1 || SQX2 || SQX3 || SQX4 || SQX5 || SQX6 || SQX7 || SQX8 "
                                            "FROM BASE_USER WHERE ID = ") + id)
                     .toString(),
                 QStringLiteral("01000000"));
        QVERIFY(msg.shown.isEmpty());
    }

    void administratorKeepsEveryRight()
    {
        UsersShop shop;
        UserList list(shop);
        const int r = list.rowOf(1);
        Users::UserEdit edit = Users::LoadEdit(list.model, r, TradeVariant::Hair);
        QVERIFY(edit.administrator);
        QVERIFY(!edit.isNew);
        for (const RightsTree::Menu &menu : edit.rights) QCOMPARE(menu.state(), RightsTree::Menu::State::Checked);
        // The numbers of the boxes count from 1, hence the - 1. Rights without a box are not
        // looked at here.
        for (const Users::SpecialRight &box : Users::SpecialRightBoxes()) QVERIFY(edit.special[box.number - 1]);
        // Whatever reaches the save, the administrator keeps them.
        edit.rights[0].items[0].checked = false;
        edit.special[0] = false;
        // The two rights unchecked above are put back by ApplyEdit without a refusal, as the
        // stored values below show.
        QCOMPARE(Users::ApplyEdit(list.model, r, edit), QString());
        QVERIFY(list.model.save());
        // The expected text is built from a fully checked tree, so it follows the menus when items
        // are added, and no long literal has to be kept in step.
        QCOMPARE(RightsTree::RightList(RightsTree::Build(TradeVariant::Hair, {}, true)).join(QStringLiteral("\r\n")),
                 shop.stored(QStringLiteral("QX"), 1));
        QCOMPARE(shop.stored(QStringLiteral("SQX1"), 1), QStringLiteral("1"));
        // The test typed nothing into the password boxes, so the save must leave the password
        // alone.
        QVERIFY(shop.passwordIs(1, QStringLiteral("admin1")));
    }

    // The name column is used only for new rows; an existing user keeps the name that was loaded.
    // An empty refusal means that the edit is accepted.
    void editorSave_data()
    {
        QTest::addColumn<int>("user"); // 0: a new row
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("verify");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("passwordAfter"); // what the user's password is afterwards
        QTest::newRow("edit, both boxes empty: password kept") << 2 << "" << "" << "" << "" << "c123";
        QTest::newRow("edit, new password") << 2 << "" << "n2" << "n2" << "" << "n2";
        QTest::newRow("edit, boxes differ") << 2 << "" << "n2" << "n3" << Users::PasswordsDifferText << "c123";
        // The password is kept only if both boxes are empty. An entry in the second box alone
        // counts as a difference.
        QTest::newRow("edit, only verification") << 2 << "" << "" << "n2" << Users::PasswordsDifferText << "c123";
        QTest::newRow("new") << 0 << "小李" << "p1" << "p1" << "" << "p1";
        // The same two empty boxes that keep an existing user's password are refused for a new
        // user, who has none to keep.
        QTest::newRow("new, both boxes empty") << 0 << "小李" << "" << "" << Users::EmptyNewUserPasswordText << "";
        QTest::newRow("new, boxes differ") << 0 << "小李" << "p1" << "p2" << Users::PasswordsDifferText << "";
        QTest::newRow("new, empty name") << 0 << "" << "p1" << "p1" << Users::EmptyNameText << "";
        QTest::newRow("new, blank name") << 0 << "  " << "p1" << "p1" << Users::EmptyNameText << "";
        QTest::newRow("new, name taken") << 0 << "cashier" << "p1" << "p1" << Users::NameTakenText << "";
        // Differs from the stored "cashier" in case and in a trailing blank, and still counts as
        // the same name.
        QTest::newRow("new, name taken in other case") << 0 << "Cashier " << "p1" << "p1" << Users::NameTakenText << "";
    }
    void editorSave()
    {
        QFETCH(int, user);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, verify);
        QFETCH(QString, refusal);
        QFETCH(QString, passwordAfter);
        UsersShop shop;
        ScriptedMsg msg;
        UserList list(shop);
        const int count = shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_USER")).toInt();
        // The 0 in the table stands for a new row, as no user has that ID.
        const int r = user ? list.rowOf(user) : list.model.append();
        Users::UserEdit edit = Users::LoadEdit(list.model, r, TradeVariant::Hair);
        QCOMPARE(edit.isNew, user == 0);
        if (user == 0) edit.name = name;
        edit.password = password;
        edit.verify = verify;
        // Gives every row something to save, so an accepted edit with both password boxes empty
        // still has a visible effect.
        edit.memo = QStringLiteral("早班");
        QCOMPARE(Users::ApplyEdit(list.model, r, edit), refusal);
        if (!refusal.isEmpty()) {
            // A refused edit leaves the row untouched: nothing to write.
            QCOMPARE(list.model.hasPendingChanges(), user == 0);
            // For a new user the appended row is itself a pending change, even after the refusal.
            // Cancelling drops it, so the count in the table must be the one taken at the start.
            list.model.cancel();
            QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_USER")).toInt(), count);
            // Only an existing user has a password to look up; for refused new rows passwordAfter
            // is empty and not used.
            if (user) QVERIFY(shop.passwordIs(user, passwordAfter));
            return;
        }
        QVERIFY(list.model.save());
        const int id = user ? user : shop.scalar(QStringLiteral("SELECT ID FROM BASE_USER WHERE NAME = ?"), {name}).toInt();
        // IDs 1 to 3 are taken. A name not found would give 0, so this check also catches a row
        // that was not saved.
        QVERIFY(user || id > 3);
        QVERIFY(shop.passwordIs(id, passwordAfter));
        QCOMPARE(shop.stored(QStringLiteral("UMEMO"), id), QStringLiteral("早班"));
        if (user) QCOMPARE(shop.stored(QStringLiteral("NAME"), id), QStringLiteral("cashier"));
    }

    void securityQuestion_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("answerAfter"); // empty: DA cleared
        // An empty answer box means "keep" only as long as the question stays the same.
        QTest::newRow("unchanged, answer box empty: answer kept") << "我的生日？" << "" << "" << "0101";
        QTest::newRow("new answer") << "我的生日？" << "0202" << "" << "0202";
        // The old answer belongs to the old question, so it cannot be carried over: the edit is
        // refused and the stored digest stays.
        QTest::newRow("new question without answer") << "母亲的名字？" << "" << Users::EmptyAnswerText << "0101";
        QTest::newRow("new question and answer") << "母亲的名字？" << "王芳" << "" << "王芳";
        QTest::newRow("question removed") << "" << "" << "" << "";
    }
    void securityQuestion()
    {
        QFETCH(QString, question);
        QFETCH(QString, answer);
        QFETCH(QString, refusal);
        QFETCH(QString, answerAfter);
        UsersShop shop;
        ScriptedMsg msg;
        UserList list(shop);
        const int r = list.rowOf(2);
        Users::UserEdit edit = Users::LoadEdit(list.model, r, TradeVariant::Hair);
        QCOMPARE(edit.question, QStringLiteral("我的生日？"));
        // The question is loaded into the editor but the answer is not, since only its digest is
        // stored. That is why an empty box has to be read as unchanged.
        QVERIFY(edit.answer.isEmpty());
        edit.question = question;
        edit.answer = answer;
        QCOMPARE(Users::ApplyEdit(list.model, r, edit), refusal);
        // Runs after a refusal too and must succeed; DA then still has to match "0101", which
        // shows that the refused edit left nothing in the row.
        QVERIFY(list.model.save());
        const QString stored = shop.stored(QStringLiteral("DA"), 2);
        if (answerAfter.isEmpty()) {
            QVERIFY(stored.isEmpty());
        } else {
            QVERIFY(Passwords::IsDigest(stored));
            QVERIFY(Passwords::Matches(stored, answerAfter));
        }
    }

    // ---- the user list ---------------------------------------------------------------
    void administratorSurvivesDelete()
    {
        UsersShop shop;
        ScriptedMsg msg;
        UserList list(shop);
        // The refusal comes from the list itself, before anything is saved, and it names its
        // reason in a message.
        QVERIFY(!list.model.removeAsk(list.rowOf(1)));
        QCOMPARE(msg.last(), Users::AdministratorKeptText);
        QVERIFY(list.model.removeAsk(list.rowOf(3)));
        QVERIFY(list.model.save());
        QCOMPARE(shop.scalar(QStringLiteral("SELECT group_concat(ID) FROM BASE_USER")).toString(), QStringLiteral("1,2"));

        // Nor does any statement delete it.
        try {
            // The DELETE has no WHERE, so it also hits the cashier. The error has to undo the
            // whole statement, hence the count of 2 below and not 1.
            Db::Exec(shop.db(), QStringLiteral("DELETE FROM BASE_USER"));
            QFAIL("the administrator was deleted");
        } catch (const DbError &) {
        }
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_USER")).toInt(), 2);
    }

    // ---- the own-password change -------------------------------------------------------
    void ownPassword_data()
    {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("message");
        // The message alone tells the outcomes apart; ok has to be true for this text and false
        // for the others.
        QTest::newRow("changed") << "c123" << "x7" << "x7" << Users::PasswordChangedText;
        QTest::newRow("wrong old password") << "c12" << "x7" << "x7" << Users::WrongOldPasswordText;
        QTest::newRow("empty old password") << "" << "x7" << "x7" << Users::WrongOldPasswordText;
        QTest::newRow("new entries differ") << "c123" << "x7" << "x8" << Users::NewPasswordsDifferText;
        QTest::newRow("empty new password") << "c123" << "" << "" << Users::EmptyNewPasswordText;
    }
    void ownPassword()
    {
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, again);
        QFETCH(QString, message);
        UsersShop shop;
        // The user is named by ID and the old password is the proof, so no login is needed first.
        const Users::Outcome outcome = Users::ChangeOwnPassword(shop.db(), 2, oldPassword, newPassword, again);
        QCOMPARE(outcome.message, message);
        QCOMPARE(outcome.ok, message == Users::PasswordChangedText);
        // On each refusal the old password must still be valid, not merely the message be right.
        QVERIFY(shop.passwordIs(2, outcome.ok ? newPassword : QStringLiteral("c123")));
    }

    // ---- the password recovery -------------------------------------------------------
    void recovery()
    {
        // One object is kept through all the presses, because whether the new-password box is open
        // is state held between them. The steps build on each other and cannot be reordered.
        UsersShop shop;
        Users::PasswordRecovery recovery(shop.db());
        recovery.Load(QStringLiteral("CASHIER"));
        QVERIFY(recovery.Found());
        QCOMPARE(recovery.Question(), QStringLiteral("我的生日？"));
        QVERIFY(!recovery.Unlocked());

        // A wrong answer, even with a new password typed, changes nothing.
        Users::Outcome outcome = recovery.Press(QStringLiteral("0102"), QStringLiteral("n1"));
        QCOMPARE(outcome.message, QStringLiteral("问题答案错误。"));
        QVERIFY(!outcome.ok);
        QVERIFY(!recovery.Unlocked());
        QVERIFY(shop.passwordIs(2, QStringLiteral("c123")));

        // The right answer opens the new-password box and writes nothing yet.
        outcome = recovery.Press(QStringLiteral("0101"), QStringLiteral("n1"));
        QCOMPARE(outcome.message, Users::PasswordRecovery::EnterNewPasswordText);
        QVERIFY(recovery.Unlocked());
        QVERIFY(shop.passwordIs(2, QStringLiteral("c123")));

        // The box is open and the answer right, but an empty new password is still refused.
        outcome = recovery.Press(QStringLiteral("0101"), QString());
        QCOMPARE(outcome.message, Users::EmptyNewPasswordText);
        QVERIFY(shop.passwordIs(2, QStringLiteral("c123")));

        // The answer is checked again when the password is written.
        outcome = recovery.Press(QStringLiteral("0102"), QStringLiteral("n1"));
        QCOMPARE(outcome.message, QStringLiteral("问题答案错误。"));
        QVERIFY(!recovery.Unlocked());
        QVERIFY(shop.passwordIs(2, QStringLiteral("c123")));

        // The wrong answer above closed the box again, so it takes one press to unlock and a
        // second one to write.
        recovery.Press(QStringLiteral("0101"), QString());
        outcome = recovery.Press(QStringLiteral("0101"), QStringLiteral("n1"));
        QVERIFY(outcome.ok);
        QCOMPARE(outcome.message, Users::PasswordRecovery::PasswordSetText);
        QVERIFY(shop.passwordIs(2, QStringLiteral("n1")));
        // The success message must not reveal the old password.
        QVERIFY(!outcome.message.contains(QStringLiteral("c123")));
    }

    void recoveryWithoutQuestion_data()
    {
        // All three cases have to look the same from outside, so the window does not tell whether
        // a login name exists.
        QTest::addColumn<QString>("login");
        QTest::newRow("user without a question") << "stylist";
        QTest::newRow("unknown login name") << "nobody";
        QTest::newRow("empty login name") << "";
    }
    void recoveryWithoutQuestion()
    {
        QFETCH(QString, login);
        UsersShop shop;
        Users::PasswordRecovery recovery(shop.db());
        recovery.Load(login);
        QVERIFY(recovery.Question().isEmpty());
        // The empty answer would equal an empty stored one, so the missing question has to stop
        // the press before any comparison could succeed.
        const Users::Outcome outcome = recovery.Press(QString(), QStringLiteral("n1"));
        QCOMPARE(outcome.message, QStringLiteral("密码保护问题为空。"));
        QVERIFY(!recovery.Unlocked());
        QVERIFY(shop.passwordIs(3, QStringLiteral("s9")));
    }
};

// The class has Q_OBJECT and lives in a .cpp file, so the .moc include has to follow it here.
SALON_TEST_MAIN(TestUsers)
#include "tst_users.moc"
