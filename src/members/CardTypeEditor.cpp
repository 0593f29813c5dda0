/*
 * Keeps one card type as a form in memory, tracks whether it is being edited, and stores it
 * together with its preset rows. A change made through a box, a setter or the preset model turns
 * editing on, and changed() tells the window to redraw. Moving to another row or starting a new
 * type goes through post() first, which checks, writes both tables in one transaction and reloads
 * the list. m_loading is raised while the code itself fills the models, so that their signals
 * aren't taken for user edits.
 */
#include "members/CardTypeEditor.h"

#include "core/Database.h"
#include "core/Errors.h"
#include "core/ErrorLog.h"
#include "core/Msg.h"

using namespace CardTypes;

CardTypeEditor::CardTypeEditor(const QSqlDatabase &db, QObject *parent)
    : QObject(parent), m_db(db), m_types(db, QStringLiteral("BASE_CARD")), m_presets(db)
{
    SetupTypeList(m_types);
    // Any change of the preset rows puts the type into editing.
    auto presetsTouched = [this] {
        // Loading emits the same model signals as typing does. Without the m_loading test, merely
        // showing a type could put it into editing.
        if (!m_loading && !m_editing && m_presets.hasPendingChanges()) startEditing();
    };
    connect(&m_presets, &QAbstractItemModel::dataChanged, this, presetsTouched);
    connect(&m_presets, &QAbstractItemModel::rowsInserted, this, presetsTouched);
    connect(&m_presets, &QAbstractItemModel::rowsRemoved, this, presetsTouched);
}

bool CardTypeEditor::presetsEnabled() const
{
    return m_fields.presets && PresetsAllowed(m_form.LB);
}

int CardTypeEditor::rowOfId(const QVariant &id) const
{
    // A new type has a null ID until it is inserted, so it has no list row.
    if (id.isNull()) return -1;
    for (int r = 0; r < m_types.rowCount(); ++r)
        if (m_types.value(r, QStringLiteral("ID")).toLongLong() == id.toLongLong()) return r;
    return -1;
}

void CardTypeEditor::load(bool showDisabled, const QVariant &selectId)
{
    m_showDisabled = showDisabled;
    // Without an explicit ID the current type is kept, so a reload doesn't move the selection
    // while its row is still listed.
    const QVariant keep = selectId.isNull() ? m_form.id : selectId;
    m_loading = true;
    LoadTypes(m_types, showDisabled);
    m_loading = false;
    if (m_editing) {
        // The type in editing stays; its list row is found again when stored.
        m_row = rowOfId(m_form.id);
        Q_EMIT changed();
        return;
    }
    const int r = rowOfId(keep);
    show(r >= 0 ? r : (m_types.rowCount() > 0 ? 0 : -1));
}

// Reads the type afresh from the database and drops the editing state, so callers must have stored
// or abandoned the edit before. Row -1 gives a blank form.
void CardTypeEditor::show(int row)
{
    m_loading = true;
    m_row = row;
    m_editing = false;
    m_new = false;
    std::optional<TypeForm> form;
    if (row >= 0) form = LoadType(m_db, m_types.value(row, QStringLiteral("ID")));
    m_form = form.value_or(TypeForm{});
    // The list may still hold a row that has since been deleted from the table; the blank form
    // then belongs to no row.
    if (!form) m_row = -1;
    m_fields = FieldStates{};
    m_presets.loadServices();
    m_presets.loadFor(m_form.BM);
    m_loading = false;
    Q_EMIT changed();
}

bool CardTypeEditor::moveTo(int row)
{
    if (row < 0 || row >= m_types.rowCount()) return false;
    // A successful post() has already reloaded the list and shown the stored type again, so the
    // next test can return early if that is the wanted row.
    if (m_editing && !post()) return false;
    if (row == m_row && !m_editing) return true;
    show(row);
    return true;
}

void CardTypeEditor::startEditing()
{
    if (m_editing) return;
    m_editing = true;
    Q_EMIT changed();
}

void CardTypeEditor::setText(const QString &field, const QString &text)
{
    QString *box = Box(m_form, field);
    // Setting a box to the text it already has is no edit, so a window that writes the form back
    // into its boxes doesn't start editing.
    if (!box || *box == text) return;
    *box = text;
    if (!m_editing) startEditing();
}

bool CardTypeEditor::leaveBox(const QString &field)
{
    QString *box = Box(m_form, field);
    if (!box || field.toUpper() == QLatin1String("NAME")) return true;
    const bool factor = field.toUpper() == QLatin1String("FWZK") || field.toUpper() == QLatin1String("CPZK");
    const QString refusal = factor ? FactorRefusal(*box) : QString();
    // A factor of "1.5" is refused and becomes "1"; "0" becomes "1" without a message; " 0.8 " is
    // only trimmed. In the other boxes an empty text becomes "0".
    const QString text = !refusal.isEmpty() ? QStringLiteral("1") : factor ? FactorOnLeave(*box) : NumberOnLeave(*box);
    if (text != *box) {
        *box = text;
        // Set directly and not through startEditing(), so one changed() covers both the new text
        // and the new state.
        if (!m_editing) m_editing = true;
        Q_EMIT changed();
    }
    if (refusal.isEmpty()) return true;
    ShowInfo(refusal);
    return false;
}

void CardTypeEditor::setKind(const QString &kind)
{
    // The kind is fixed once a type has been stored. On a new type, changing it also puts all the
    // number boxes back to their starting values.
    if (!m_new || kind == m_form.LB) return;
    m_form.LB = kind;
    ResetForKind(m_form);
    m_fields = FieldsForKind(kind, m_fields);
    m_editing = true;
    Q_EMIT changed();
}

void CardTypeEditor::setValidityFrom(int qxfs)
{
    const int v = qxfs == 1 ? 1 : 0;
    if (v == m_form.QXFS) return;
    m_form.QXFS = v;
    m_editing = true;
    Q_EMIT changed();
}

void CardTypeEditor::setEnabled(bool enabled)
{
    const int v = enabled ? 0 : -1;
    if (v == m_form.KCST) return;
    m_form.KCST = v;
    m_editing = true;
    Q_EMIT changed();
}

void CardTypeEditor::newType()
{
    if (m_editing && !post()) return;
    TypeForm form;
    // The new form is built in a local first, so a failed read leaves the type on show untouched.
    if (!Guarded([&] { form = NewType(m_db); })) return;
    m_loading = true;
    m_form = form;
    m_new = true;
    m_editing = true;
    m_row = -1;
    m_fields = FieldsForKind(m_form.LB, FieldStates{});
    m_presets.loadServices();
    m_presets.loadFor(m_form.BM);
    m_loading = false;
    Q_EMIT changed();
}

bool CardTypeEditor::save()
{
    // Checked ahead of post(), which returns true at once when nothing is in editing and so
    // wouldn't look at the name.
    if (m_form.NAME.trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("卡名称不能为空"));
        return false;
    }
    return post();
}

bool CardTypeEditor::post()
{
    if (!m_editing) return true;
    // Work goes on in a copy because WriteType puts the new row's ID into it. If the presets are
    // refused or the database fails afterwards, m_form keeps its null ID and the next try inserts
    // again.
    TypeForm form = m_form;
    ApplyLeaveRules(form);
    try {
        const QString refusal = CheckType(m_db, form);
        if (!refusal.isEmpty()) {
            m_form = form;
            Q_EMIT changed();
            ShowInfo(refusal);
            return false;
        }
        m_presets.fillEmpty();
        Transaction t(m_db);
        WriteType(m_db, form);
        if (!m_presets.save()) return false; // its message shown; the type is not written either
        t.commit();
    } catch (const DbError &e) {
        // The rows stay in editing; the error goes to the log, and a busy
        // database is said too, for another try.
        ErrorLog::write(e.message());
        if (e.busy()) ShowWarning(DbError::BusyText);
        return false;
    }
    m_form = form;
    // Editing must be off before load(), which otherwise takes its early return and doesn't show
    // the stored row. The form's ID, just assigned for a new type, selects it.
    m_editing = false;
    m_new = false;
    load(m_showDisabled, form.id);
    return true;
}

void CardTypeEditor::cancel()
{
    if (!m_editing) return;
    m_editing = false;
    // A new type has no row to return to, so the null ID leads to the first one in the list.
    const QVariant id = m_new ? QVariant() : m_form.id;
    m_new = false;
    Guarded([&] {
        m_loading = true;
        LoadTypes(m_types, m_showDisabled);
        m_loading = false;
        const int r = rowOfId(id);
        show(r >= 0 ? r : (m_types.rowCount() > 0 ? 0 : -1));
    });
    // An error inside the guarded block can leave the flag raised, and preset edits would then go
    // unnoticed.
    m_loading = false;
}

bool CardTypeEditor::deleteType()
{
    if (!canDelete()) return false;
    const QString code = m_form.BM;
    const QVariant id = m_form.id;
    bool done = false;
    Guarded([&] {
        // The use test comes before the question, so the user isn't asked about a deletion that
        // can't happen.
        if (InUse(m_db, code)) {
            ShowInfo(QStringLiteral("此会员卡类型已经使用不能删除。"));
            return;
        }
        if (!AskYes(QStringLiteral("您是否要删除此记录?"))) return;
        DeleteType(m_db, id, code);
        const int row = m_row;
        m_loading = true;
        LoadTypes(m_types, m_showDisabled);
        m_loading = false;
        // The selection stays at the same position, or moves to the new last row: after deleting
        // row 4 of five, row 3 is shown.
        show(m_types.rowCount() == 0 ? -1 : qMin(row, m_types.rowCount() - 1));
        done = true;
    });
    m_loading = false;
    return done;
}

int CardTypeEditor::addPreset()
{
    if (!presetsEnabled()) return -1;
    // Preset rows are tied to their type by its code, so none can be added while there is no type.
    if (m_form.BM.isEmpty()) return -1;
    const int r = m_presets.append();
    if (r >= 0) startEditing();
    return r;
}

bool CardTypeEditor::deletePreset(int row)
{
    if (!presetsEnabled() || row < 0 || row >= m_presets.rowCount()) return false;
    if (!AskYes(QStringLiteral("您是否要删除此记录?"))) return false;
    // A row that was never stored has no ID and only leaves the model. A stored one is deleted
    // from the table here, and a later cancel() doesn't bring it back.
    const QVariant id = m_presets.value(row, QStringLiteral("ID"));
    // Written at once; the type itself stays in editing.
    if (!id.isNull() &&
        !Guarded([&] { Db::Exec(m_db, QStringLiteral("DELETE FROM BASE_CARD_JC WHERE ID = ?"), {id}); }))
        return false;
    m_presets.remove(row);
    startEditing();
    return true;
}
