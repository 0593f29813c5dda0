// salon-newshop <shop folder>: makes a new shop there, Data/Veve.db from the
// schema with the folders DataBK and Rpt, and the shipped ticket templates in Rpt. Asks for the shop's name, phone and
// address and for the administrator's login name and initial password; from a
// terminal the password is typed twice without echo, otherwise every answer is
// one line of standard input. The password is stored only as a digest. An
// existing database is never touched.
#include "core/Database.h"
#include "core/DbPassword.h"
#include "core/Errors.h"
#include "core/Passwords.h"
#include "core/Schema.h"
#include "core/ShopFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {
const bool interactive = isatty(STDIN_FILENO) == 1;

void say(const QString &text)
{
    std::cout << text.toStdString() << std::flush;
}

void fail(const QString &text)
{
    std::cerr << text.toStdString() << std::endl;
}

// Turns the terminal's echo off for the life of the object.
class NoEcho
{
public:
    NoEcho()
    {
        if (!interactive || tcgetattr(STDIN_FILENO, &m_saved) != 0) return;
        termios quiet = m_saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        m_active = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~NoEcho()
    {
        if (!m_active) return;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
        say(QStringLiteral("\n"));
    }
    NoEcho(const NoEcho &) = delete;
    NoEcho &operator=(const NoEcho &) = delete;

private:
    termios m_saved{};
    bool m_active = false;
};

// One answer; nullopt when the input has ended.
std::optional<QString> ask(const QString &prompt, bool secret = false)
{
    if (interactive) say(prompt);
    std::optional<NoEcho> quiet;
    if (secret) quiet.emplace();
    std::string line;
    if (!std::getline(std::cin, line)) return std::nullopt;
    QString answer = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    if (answer.endsWith(QLatin1Char('\r'))) answer.chop(1);
    return secret ? answer : answer.trimmed();
}

// An answer that must not be empty: asked again at a terminal, an error otherwise.
std::optional<QString> askRequired(const QString &prompt, const QString &whenEmpty, bool secret = false)
{
    for (;;) {
        const auto answer = ask(prompt, secret);
        if (!answer) return std::nullopt;
        if (!answer->isEmpty()) return answer;
        fail(whenEmpty);
        if (!interactive) return std::nullopt;
    }
}

struct Answers
{
    QString shopName, shopTel, shopAddr, adminName, adminPassword;
};

std::optional<Answers> askAll()
{
    Answers a;
    const auto name = askRequired(QStringLiteral("店名："), QStringLiteral("店名不能为空。"));
    if (!name) return std::nullopt;
    a.shopName = *name;
    const auto tel = ask(QStringLiteral("电话："));
    if (!tel) return std::nullopt;
    a.shopTel = *tel;
    const auto addr = ask(QStringLiteral("地址："));
    if (!addr) return std::nullopt;
    a.shopAddr = *addr;
    const auto login = askRequired(QStringLiteral("管理员登录名称："), QStringLiteral("登录名称不能为空。"));
    if (!login) return std::nullopt;
    a.adminName = *login;
    for (;;) {
        const auto pwd = askRequired(QStringLiteral("管理员初始密码："), QStringLiteral("密码不能为空。"), true);
        if (!pwd) return std::nullopt;
        if (!interactive) {
            a.adminPassword = *pwd;
            break;
        }
        const auto again = ask(QStringLiteral("再输入一次密码："), true);
        if (!again) return std::nullopt;
        if (*again == *pwd) {
            a.adminPassword = *pwd;
            break;
        }
        fail(QStringLiteral("两次输入的密码不一致，请重新输入。"));
    }
    return a;
}

// Writes the answers and the database-password digest into the new database.
bool fillDatabase(const QString &file, const Answers &a, QString *error)
{
    const QString connection = QStringLiteral("newshop");
    bool done = false;
    {
        QSqlDatabase db = Db::Open(file, connection, error);
        if (!db.isValid()) return false;
        try {
            Transaction t(db);
            Db::Exec(db,
                     QStringLiteral("UPDATE BASE_REG SET NAME = ?, DTEL = ?, DADDR = ? "
                                    "WHERE ID = (SELECT MIN(ID) FROM BASE_REG)"),
                     {a.shopName, a.shopTel, a.shopAddr});
            Db::Exec(db, QStringLiteral("UPDATE BASE_USER SET NAME = ?, PWD = ? WHERE ID = 1"),
                     {a.adminName, Passwords::Digest(a.adminPassword)});
            StoreDbPasswordDigest(db, ConfiguredDbPassword());
            t.commit();
            done = true;
        } catch (const AppError &e) {
            if (error) *error = e.message();
        }
    }
    Db::Close(connection);
    return done;
}

// Copies the ticket templates built into the tool into Rpt, writable so the
// shop can edit them; a template already there is kept.
bool copyTemplates(const QString &rpt)
{
    const QDir shipped(QStringLiteral(":/templates"));
    for (const QString &name : shipped.entryList(QDir::Files)) {
        const QString target = QDir(rpt).filePath(name);
        if (QFileInfo::exists(target)) continue;
        if (!QFile::copy(shipped.filePath(name), target)) return false;
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    return true;
}

void removeDatabase(const QString &file)
{
    for (const char *suffix : {"", "-wal", "-shm"}) QFile::remove(file + QLatin1String(suffix));
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        fail(QStringLiteral("用法：salon-newshop <店铺文件夹>"));
        return 2;
    }
    const QString folder = QDir(args.at(1)).absolutePath();
    ShopFolder::setPath(folder);
    const QString file = ShopFolder::databaseFile();
    if (QFileInfo::exists(file)) {
        fail(QStringLiteral("数据库已存在，不会覆盖：") + QDir::toNativeSeparators(file));
        return 1;
    }
    const auto answers = askAll();
    if (!answers) {
        fail(QStringLiteral("输入不完整，未建立新店。"));
        return 1;
    }
    for (const char *sub : {"Data", "DataBK", "Rpt"}) {
        if (!QDir(folder).mkpath(QLatin1String(sub))) {
            fail(QStringLiteral("无法建立文件夹：") + QDir(folder).filePath(QLatin1String(sub)));
            return 1;
        }
    }
    if (!copyTemplates(QDir(folder).filePath(QStringLiteral("Rpt")))) {
        fail(QStringLiteral("无法复制票据模板到：") + QDir(folder).filePath(QStringLiteral("Rpt")));
        return 1;
    }
    QString error;
    if (!Schema::CreateDatabase(file, &error)) {
        fail(QStringLiteral("无法建立数据库：") + error);
        return 1;
    }
    if (!fillDatabase(file, *answers, &error)) {
        removeDatabase(file);
        fail(QStringLiteral("无法写入新店资料：") + error);
        return 1;
    }
    say(QStringLiteral("新店已建立：") + QDir::toNativeSeparators(folder) + QLatin1Char('\n'));
    return 0;
}
