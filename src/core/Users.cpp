/*
 * Checks and stores user passwords and answers in BASE_USER, and moves user rows between the list
 * model and the editor. Typed secrets are matched in MatchSecret; CheckSecret adds the replacement
 * of a plain stored value by its digest, and the authorisation prompt, the password change and the
 * recovery all go through it. The editor path works on a model row instead: LoadEdit copies the
 * row out, ApplyEdit validates and copies it back. Recovery is the one part with state, kept
 * between Load and successive calls of Press.
 */
#include "core/Users.h"

#include "core/Database.h"
#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/ListModel.h"
#include "core/MenuRights.h"
#include "core/Passwords.h"
#include "core/Unit_DM.h"

namespace {
// Field names are looked up in the rows of SELECT * FROM BASE_USER, so each must equal its column
// name.
const QString ID = QStringLiteral("ID");
const QString NAME = QStringLiteral("NAME");
const QString PWD = QStringLiteral("PWD");
const QString QX = QStringLiteral("QX");
const QString UID = QStringLiteral("UID");
const QString BM = QStringLiteral("BM");
const QString UMEMO = QStringLiteral("UMEMO");
const QString TW = QStringLiteral("TW");
const QString DA = QStringLiteral("DA");

// Gives the column of a special right counted from 1: sqx(4) is "SQX4".
QString sqx(int number)
{
    return QStringLiteral("SQX") + QString::number(number);
}

// The statements of the check, one per secret and way of finding the user.
QString selectSecret(Users::Secret secret, bool byId)
{
    // MatchSecret reads these columns by position, so ID must stay first and the secret second.
    // The name variants may return several rows; ORDER BY ID makes the lowest matching ID win.
    if (secret == Users::Secret::Password)
        return byId ? QStringLiteral("SELECT ID, PWD FROM BASE_USER WHERE ID = ?")
                    : QStringLiteral("SELECT ID, PWD FROM BASE_USER WHERE NAME = ? ORDER BY ID");
    return byId ? QStringLiteral("SELECT ID, DA FROM BASE_USER WHERE ID = ?")
                : QStringLiteral("SELECT ID, DA FROM BASE_USER WHERE NAME = ? ORDER BY ID");
}

QString updateSecret(Users::Secret secret)
{
    return secret == Users::Secret::Password ? QStringLiteral("UPDATE BASE_USER SET PWD = ? WHERE ID = ?")
                                             : QStringLiteral("UPDATE BASE_USER SET DA = ? WHERE ID = ?");
}

// Sets a field of the row when its text differs (a NULL field stays NULL
// when the new text is empty).
void put(ListModel &model, int row, const QString &field, const QString &value)
{
    // The comparison is made on text, so a stored number 1 and the new text "1" count as equal and
    // the field is not written.
    if (model.value(row, field).toString() == value) return;
    model.setValue(row, field, value);
}

// A null id, as on a row not yet stored, makes any user of that name count; otherwise the row with
// that ID is left out, so a user does not clash with itself. The query selects the constant 1, so
// a valid result means a row was found.
bool nameTaken(const QSqlDatabase &db, const QString &name, const QVariant &id)
{
    // NAME compares ignoring case (its collation).
    return Db::Scalar(db, QStringLiteral("SELECT 1 FROM BASE_USER WHERE NAME = ? AND (? IS NULL OR ID <> ?) LIMIT 1"),
                      {name, id, id})
        .isValid();
}
} // namespace

// ---- the check of a typed password --------------------------------------------------

std::optional<int> Users::CheckSecret(const QSqlDatabase &db, const UserRef &user, Secret secret, const QString &typed)
{
    bool plain = false;
    const std::optional<int> found = MatchSecret(db, user, secret, typed, &plain);
    if (found && plain) {
        try {
            // The update goes by the ID that matched, not by the caller's reference, which may
            // hold only a name. A failure is caught here because the typed text has already been
            // accepted.
            Db::Exec(db, updateSecret(secret), {Passwords::Digest(typed), *found});
        } catch (const AppError &e) {
            ErrorLog::write(QStringLiteral("password check: the digest was not stored: ") + e.message());
        }
    }
    return found;
}

// Tries the typed text against each row the reference selects and stops at the first match. With a
// login name held by IDs 4 and 9, row 9 is tried only when row 4 does not match.
std::optional<int> Users::MatchSecret(const QSqlDatabase &db, const UserRef &user, Secret secret, const QString &typed,
                                      bool *plain)
{
    if (plain) *plain = false;
    if (typed.isEmpty()) return std::nullopt;
    std::optional<int> found;
    QString stored;
    {
        // The inner block destroys the query before returning, so the read is over when
        // CheckSecret updates the same table.
        SqlQuery q(db, selectSecret(secret, user.id.has_value()));
        q.add(user.id ? QVariant(*user.id) : QVariant(user.name)).exec();
        while (q.next()) {
            const QString value = q.value(1).toString();
            const Passwords::Check check = Passwords::Verify(value, typed);
            // Lack of memory is raised rather than counted as a mismatch, since a correct password
            // would otherwise be reported as wrong.
            if (check == Passwords::Check::NoMemory) throw Passwords::NoMemory();
            if (check == Passwords::Check::Match) {
                found = q.value(0).toInt();
                stored = value;
                break;
            }
        }
    }
    if (found && plain) *plain = Passwords::NeedsUpgrade(stored);
    return found;
}

// ---- the authorisation prompt ---------------------------------------------------------

Users::Authorisation Users::CheckAuthorisation(TDM &dm, int rightIndex, const QString &typed)
{
    using Result = Authorisation::Result;
    if (typed.isEmpty()) return {Result::Empty, EmptyPasswordText};
    try {
        // The right as stored now: one taken away since the login no longer
        // lets the user's own password pass.
        bool own = false;
        // An index outside 1..8 has no SQX column, so own stays false and the administrator's
        // password is asked for.
        if (rightIndex >= 1 && rightIndex <= 8) {
            SqlQuery q(dm.db(), QStringLiteral("SELECT SQX1, SQX2, SQX3, SQX4, SQX5, SQX6, SQX7, SQX8 "
                                               "FROM BASE_USER WHERE ID = ?"));
            q.add(dm.CurUserID).exec();
            // Index 3 reads result column 2, which is SQX3. A missing user row or any value other
            // than "1" leaves the right not held.
            own = q.next() && q.value(rightIndex - 1).toString() == QLatin1String("1");
        }
        // Exactly one user's password is tried. Someone who holds the right must type their own;
        // the administrator's is not accepted as an alternative.
        if (CheckPassword(dm.db(), UserRef::ById(own ? dm.CurUserID : AdministratorID), typed))
            return {Result::Authorised, {}};
        return own ? Authorisation{Result::WrongOwn, WrongOwnText} : Authorisation{Result::WrongAdmin, WrongAdminText};
    } catch (const AppError &e) {
        ErrorLog::write(QStringLiteral("authorisation: ") + e.message());
        return {Result::Failed, {}};
    }
}

// ---- the user list ----------------------------------------------------------------------

QList<PickList::Item> Users::DepartmentItems(const QSqlDatabase &db)
{
    QList<PickList::Item> items;
    QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT BM, NAME FROM BASE_DICT WHERE DLB = 12 ORDER BY BM"));
    while (q.next()) items.append({q.value(0), q.value(1).toString()});
    return items;
}

QString Users::DepartmentOf(const QSqlDatabase &db, const QString &employeeCode)
{
    if (employeeCode.isEmpty()) return {};
    // An unknown code yields an invalid value, which turns into an empty string.
    return Db::Scalar(db, QStringLiteral("SELECT YBM FROM BASE_YG WHERE BM = ?"), {employeeCode}).toString();
}

void Users::SetupList(ListModel &model, std::shared_ptr<PickList> employees, std::shared_ptr<PickList> departments)
{
    model.setWriteMode(ListModel::WriteMode::Batch);
    model.setColumns({ListColumn::Text(NAME, QStringLiteral("登录名称"), 120),
                      ListColumn::Pick(UID, QStringLiteral("员工姓名"), std::move(employees), 110),
                      ListColumn::Pick(BM, QStringLiteral("所属部门"), std::move(departments), 110),
                      ListColumn::Text(UMEMO, QStringLiteral("备注"), 260),
                      ListColumn::Text(ID, QStringLiteral("ID"), 40).hide()});
    // A returned text refuses the deletion and an empty one allows it. The ID is taken from the
    // row's original values, and a row without one is not protected.
    model.deleteCheck = [](const ListRow &row) -> QString {
        const QVariant id = row.original(ID);
        return !id.isNull() && id.toInt() == AdministratorID ? AdministratorKeptText : QString();
    };
    // SELECT * also loads fields that have no grid column, such as QX, TW, DA and the SQX fields;
    // LoadEdit and ApplyEdit read them from the row.
    model.setQuery(QStringLiteral("SELECT * FROM BASE_USER ORDER BY ID"));
}

// ---- the user editor ----------------------------------------------------------------------

const QList<Users::SpecialRight> &Users::SpecialRightBoxes()
{
    // Numbers have gaps, so code must index by number and not by list position: right 6 is the
    // fifth entry but belongs to special[5].
    static const QList<SpecialRight> boxes{{1, QStringLiteral("收银台撤单")},
                                           {2, QStringLiteral("会员卡销卡")},
                                           {3, QStringLiteral("会员卡积分修改")},
                                           {4, QStringLiteral("前台修改价格/折扣/合计")},
                                           {6, QStringLiteral("前台可以修改员工提成")}};
    return boxes;
}

Users::UserEdit Users::LoadEdit(const ListModel &model, int row, const QString &tradeVariant)
{
    const ListRow &r = model.row(row);
    UserEdit edit;
    edit.isNew = r.state() == ListRow::State::New;
    const QVariant id = r.get(ID);
    edit.administrator = !id.isNull() && id.toInt() == AdministratorID;
    edit.name = r.get(NAME).toString();
    edit.employee = r.get(UID).toString();
    edit.department = r.get(BM).toString();
    edit.memo = r.get(UMEMO).toString();
    edit.question = r.get(TW).toString();
    edit.rights = RightsTree::Build(tradeVariant, MenuRights::SplitRightList(r.get(QX).toString()), edit.administrator);
    // All eight flags are read, including those without a check box. For the administrator the
    // loop below then ticks just the ones that have a box.
    for (int n = 1; n <= 8; ++n) edit.special[n - 1] = r.get(sqx(n)).toString() == QLatin1String("1");
    if (edit.administrator)
        for (const SpecialRight &box : SpecialRightBoxes()) edit.special[box.number - 1] = true;
    return edit;
}

// Validates everything first and touches the row only afterwards, so a refused edit leaves it as
// it was.
QString Users::ApplyEdit(ListModel &model, int row, const UserEdit &edit)
{
    const QSqlDatabase &db = model.database();
    const QString name = edit.name.trimmed();
    // The name is checked only here because it is written only on a new row.
    if (edit.isNew) {
        if (name.isEmpty()) return EmptyNameText;
        if (nameTaken(db, name, model.value(row, ID))) return NameTakenText;
    }
    if (edit.password != edit.verify) return PasswordsDifferText;
    if (edit.password.isEmpty() && edit.isNew) return EmptyNewUserPasswordText;
    const QString question = edit.question.trimmed();
    const bool questionKept = question == model.value(row, TW).toString();
    const bool answerStored = !model.value(row, DA).toString().isEmpty();
    // An empty answer passes only when the question is unchanged and already has a stored answer.
    // Changing question "A" to "B" without typing an answer is refused, as the stored digest would
    // belong to "A".
    if (!question.isEmpty() && edit.answer.isEmpty() && !(questionKept && answerStored)) return EmptyAnswerText;

    // Every check passed: the digests, then the row.
    const QString passwordDigest = edit.password.isEmpty() ? QString() : Passwords::Digest(edit.password);
    // Both digests are made before the first put, so an exception while making one leaves the row
    // unchanged.
    const QString answerDigest = edit.answer.isEmpty() ? QString() : Passwords::Digest(edit.answer);

    RightsTree::Tree rights = edit.rights;
    if (edit.administrator)
        for (RightsTree::Menu &menu : rights)
            for (RightsTree::Item &item : menu.items) item.checked = true;

    if (edit.isNew) put(model, row, NAME, name);
    // An empty digest means the password boxes were blank, and the stored password stays.
    if (!passwordDigest.isEmpty()) put(model, row, PWD, passwordDigest);
    put(model, row, UID, edit.employee);
    put(model, row, BM, edit.department);
    put(model, row, UMEMO, edit.memo);
    put(model, row, TW, question);
    // Removing the question removes its answer too. With a question but no newly typed answer, DA
    // is left alone.
    if (question.isEmpty()) put(model, row, DA, QString());
    else if (!answerDigest.isEmpty()) put(model, row, DA, answerDigest);
    put(model, row, QX, RightsTree::RightsText(rights));
    // Only rights with a check box are written; SQX5, SQX7 and SQX8 keep their stored values.
    for (const SpecialRight &box : SpecialRightBoxes())
        put(model, row, sqx(box.number),
            edit.administrator || edit.special[box.number - 1] ? QStringLiteral("1") : QStringLiteral("0"));
    return {};
}

// ---- the own-password change ----------------------------------------------------------------

Users::Outcome Users::ChangeOwnPassword(const QSqlDatabase &db, int userId, const QString &oldPassword,
                                        const QString &newPassword, const QString &again)
{
    try {
        if (!CheckPassword(db, UserRef::ById(userId), oldPassword)) return {false, WrongOldPasswordText};
        if (newPassword.isEmpty()) return {false, EmptyNewPasswordText};
        if (newPassword != again) return {false, NewPasswordsDifferText};
        // Any count other than 1, such as 0 when the user's row no longer exists, is reported as
        // not saved.
        if (Db::Change(db, QStringLiteral("UPDATE BASE_USER SET PWD = ? WHERE ID = ?"),
                       {Passwords::Digest(newPassword), userId}) != 1)
            return {false, PasswordNotSavedText};
    } catch (const AppError &e) {
        ErrorLog::write(QStringLiteral("password change: ") + e.message());
        return {false, DbError::FailureText(e, PasswordNotSavedText)};
    }
    return {true, PasswordChangedText};
}

// ---- the password recovery ----------------------------------------------------------------------

void Users::PasswordRecovery::Load(const QString &loginName)
{
    // Everything about the previous user is dropped before the lookup, so an unknown name cannot
    // leave the old one active. The wrong-answer count is deliberately not reset here.
    m_id.reset();
    m_question.clear();
    m_name.clear();
    m_unlocked = false;
    const QString name = loginName.trimmed();
    if (name.isEmpty()) return;
    SqlQuery q(m_db, QStringLiteral("SELECT ID, TW FROM BASE_USER WHERE NAME = ? ORDER BY ID"));
    q.add(name).exec();
    if (!q.next()) return;
    m_id = q.value(0).toInt();
    m_question = q.value(1).toString();
    m_name = name;
}

// Needs two presses with the right answer: the first unlocks, the second stores the password. A
// wrong or empty answer in between locks the step again.
Users::Outcome Users::PasswordRecovery::Press(const QString &answer, const QString &newPassword)
{
    if (Ended()) return {false, WrongAnswerText};
    if (!m_id || m_question.trimmed().isEmpty()) return {false, NoQuestionText};
    // Like an empty login, an empty answer is no attempt.
    if (answer.isEmpty()) {
        m_unlocked = false;
        return {false, WrongAnswerText};
    }
    // The answer is checked on every press, also when already unlocked. This call stands outside
    // the try block, so its exceptions reach the caller; only those of the update become an
    // Outcome.
    if (!CheckSecret(m_db, UserRef::ById(*m_id), Secret::Answer, answer)) {
        m_unlocked = false;
        ++m_wrongAnswers;
        ErrorLog::write(QStringLiteral("password recovery: wrong answer %1 of %2 for the user \"%3\"")
                            .arg(m_wrongAnswers)
                            .arg(MaxWrongAnswers)
                            .arg(m_name));
        return {false, WrongAnswerText};
    }
    // The first correct answer ends here even if a new password was passed along; ok is false
    // because nothing has been stored yet.
    if (!m_unlocked) {
        m_unlocked = true;
        return {false, EnterNewPasswordText};
    }
    if (newPassword.isEmpty()) return {false, EmptyNewPasswordText};
    try {
        if (Db::Change(m_db, QStringLiteral("UPDATE BASE_USER SET PWD = ? WHERE ID = ?"),
                       {Passwords::Digest(newPassword), *m_id}) != 1)
            return {false, PasswordNotSavedText};
    } catch (const AppError &e) {
        ErrorLog::write(QStringLiteral("password recovery: ") + e.message());
        return {false, DbError::FailureText(e, PasswordNotSavedText)};
    }
    return {true, PasswordSetText};
}
