#pragma once
#include "core/GridData.h"
#include "core/RightsTree.h"

#include <QSqlDatabase>
#include <QString>
#include <array>
#include <memory>
#include <optional>

class ListModel;
class TDM;

// System users (BASE_USER): the one check of a typed password, the
// authorisation prompt, the user list and its editor, the own-password
// change and the password recovery. ID 1 is the administrator.
namespace Users {

constexpr int AdministratorID = 1;

// ---- the check of a typed password ------------------------------------------------

// The user whose password is checked: by ID, or by login name (compared
// ignoring case, as the login's user box does).
struct UserRef
{
    std::optional<int> id;
    QString name;
    static UserRef ById(int id) { return {id, {}}; }
    static UserRef ByName(const QString &name) { return {std::nullopt, name}; }
};

// The stored secrets of a user: the login password PWD and the answer DA to
// the security question. Both hold digests (Passwords).
enum class Secret { Password, Answer };

// The ID of the user when the typed text matches the stored secret; nothing
// otherwise. Empty typed text never matches. A stored value that is not a
// digest (an older database) is compared directly and, on a match, replaced
// by its digest; a failure to replace it is logged and does not refuse the
// match. Raises DbError when the user cannot be read, Passwords::NoMemory
// when a digest cannot be checked for want of memory.
std::optional<int> CheckSecret(const QSqlDatabase &db, const UserRef &user, Secret secret, const QString &typed);
// The same check without writing anything (for a database that must not be
// written to): a stored value not in digest form is compared but not
// replaced; *plain (when given) says whether the match was such a value.
std::optional<int> MatchSecret(const QSqlDatabase &db, const UserRef &user, Secret secret, const QString &typed,
                               bool *plain = nullptr);
// The login password: every check of a typed login password runs here.
inline std::optional<int> CheckPassword(const QSqlDatabase &db, const UserRef &user, const QString &typed)
{
    return CheckSecret(db, user, Secret::Password, typed);
}

// ---- the authorisation prompt ------------------------------------------------------

struct Authorisation
{
    enum class Result {
        Authorised,
        Empty,      // "密码为空，请录入密码": the box keeps its text
        WrongAdmin, // "管理员密码错误，请重新录入密码": the box is cleared
        WrongOwn,   // "密码错误，请录入密码": the box is cleared
        Failed,     // a database error, logged; no message, the prompt stays
    };
    Result result = Result::Failed;
    QString message;
    bool authorised() const { return result == Result::Authorised; }
};

// Whether the typed password authorises operation `rightIndex` for the
// logged-in user of `dm`: the user's own password when `rightIndex` is 1..8
// and the user holds that special right, else the administrator's.
Authorisation CheckAuthorisation(TDM &dm, int rightIndex, const QString &typed);

inline const QString EmptyPasswordText = QStringLiteral("密码为空，请录入密码");
inline const QString WrongAdminText = QStringLiteral("管理员密码错误，请重新录入密码");
inline const QString WrongOwnText = QStringLiteral("密码错误，请录入密码");

// ---- the user list -----------------------------------------------------------------

// Departments (BASE_DICT kind 12) for the pick lists of the list and the
// editor (the employees are Pickers::EmployeeItems). Raises DbError.
QList<PickList::Item> DepartmentItems(const QSqlDatabase &db);
// The department (YBM) of the employee with that code; empty when none.
QString DepartmentOf(const QSqlDatabase &db, const QString &employeeCode);

// Prepares the list of "系统用户管理" over BASE_USER in batch mode: login name,
// employee, department and remark, the ID hidden; the administrator's row is
// never deleted. Loads every user. Raises DbError.
void SetupList(ListModel &model, std::shared_ptr<PickList> employees, std::shared_ptr<PickList> departments);

inline const QString AdministratorKeptText = QStringLiteral("系统管理员不能删除。");

// ---- the user editor ---------------------------------------------------------------

// The special rights with a check box in the editor: SQX number and caption.
struct SpecialRight
{
    int number;
    QString caption;
};
const QList<SpecialRight> &SpecialRightBoxes();

// What the editor shows and returns. Passwords and the answer are never
// loaded: empty boxes on an existing user keep the stored values.
struct UserEdit
{
    bool isNew = false;
    bool administrator = false;
    QString name;
    QString password;
    QString verify;
    QString employee;   // UID
    QString department; // BM
    QString memo;       // UMEMO
    QString question;   // TW
    QString answer;     // DA, typed; empty keeps the stored answer of an unchanged question
    RightsTree::Tree rights;
    std::array<bool, 8> special{}; // SQX1..SQX8
};

// The editor's values for a row of the list set up by SetupList.
UserEdit LoadEdit(const ListModel &model, int row, const QString &tradeVariant);

// "确定" of the editor: checks the values and, when they pass, puts them in
// the row (the login name only on a new row; the digest of a new password;
// QX from the rights tree; for the administrator every right). Returns the
// message that refuses them, empty when the row took them.
QString ApplyEdit(ListModel &model, int row, const UserEdit &edit);

inline const QString EmptyNameText = QStringLiteral("登录名称为空，请录入登录名称。");
inline const QString NameTakenText = QStringLiteral("登录名称已存在，请重新录入登录名称。");
inline const QString PasswordsDifferText = QStringLiteral("登录密码与验证密码不一致，请重新录入。");
inline const QString EmptyNewUserPasswordText = QStringLiteral("登录密码为空，请录入登录密码。");
inline const QString EmptyAnswerText = QStringLiteral("保护问题答案为空，请录入保护问题答案。");

// ---- the own-password change ---------------------------------------------------------

struct Outcome
{
    bool ok = false;
    QString message;
};

// Stores the digest of the new password as the user's PWD when the old
// password matches and the two new entries are equal and not empty. A write
// that failed says PasswordNotSavedText, on a busy database DbError::BusyText.
Outcome ChangeOwnPassword(const QSqlDatabase &db, int userId, const QString &oldPassword, const QString &newPassword,
                          const QString &again);

inline const QString WrongOldPasswordText = QStringLiteral("原密码错误，请重新录入原密码。");
inline const QString EmptyNewPasswordText = QStringLiteral("新密码为空，请录入新密码。");
inline const QString NewPasswordsDifferText = QStringLiteral("两次录入的新密码不一致，请重新录入。");
inline const QString PasswordChangedText = QStringLiteral("登录密码修改成功。");
inline const QString PasswordNotSavedText = QStringLiteral("登录密码保存失败。");

// ---- the password recovery -----------------------------------------------------------

// "登录密码找回": the security question of a login name, the answer's check,
// then a new password for that user. The stored password is never read out.
class PasswordRecovery
{
public:
    explicit PasswordRecovery(const QSqlDatabase &db) : m_db(db) {}

    // Looks up the user of the login name: its question, or nothing when
    // there is no such user. The new-password step starts locked.
    void Load(const QString &loginName);
    QString Question() const { return m_question; }
    bool Found() const { return m_id.has_value(); }
    // Whether a correct answer has opened the new-password box.
    bool Unlocked() const { return m_unlocked; }
    // As at the login, the third wrong answer of one showing ends the
    // recovery (whichever login names were tried); each one is logged.
    static constexpr int MaxWrongAnswers = 3;
    bool Ended() const { return m_wrongAnswers >= MaxWrongAnswers; }

    // "找回": first checks the answer and opens the new-password box; once
    // open, stores the digest of the new password (the answer is checked
    // again). Returns the message to show.
    Outcome Press(const QString &answer, const QString &newPassword);

    inline static const QString NoQuestionText = QStringLiteral("密码保护问题为空。");
    inline static const QString WrongAnswerText = QStringLiteral("问题答案错误。");
    inline static const QString EnterNewPasswordText =
        QStringLiteral("答案正确，请在“您的登录密码：”中录入新的登录密码，再按“找回”。");
    inline static const QString PasswordSetText = QStringLiteral("新的登录密码已保存，请用它登录。");

private:
    QSqlDatabase m_db;
    std::optional<int> m_id;
    QString m_question;
    QString m_name;
    bool m_unlocked = false;
    int m_wrongAnswers = 0;
};

} // namespace Users
