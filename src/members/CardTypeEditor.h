#pragma once
#include "members/CardTypes.h"

#include <QObject>

// What the card-type window does with its list, its editing panel and the
// preset count items, without the widgets: the current type, whether it is
// being edited, the boxes the kind enables, and the writes of "保存" and
// "删除". A type in editing is stored (checks first) before another type is
// shown; a refusal keeps it current and in editing.
class CardTypeEditor : public QObject
{
    Q_OBJECT
public:
    explicit CardTypeEditor(const QSqlDatabase &db, QObject *parent = nullptr);

    ListModel &types() { return m_types; }
    CardTypes::PresetModel &presets() { return m_presets; }
    const CardTypes::TypeForm &form() const { return m_form; }
    const CardTypes::FieldStates &fields() const { return m_fields; }

    // Loads the list (all types, or the enabled ones) and shows the type with
    // that ID, else the first. A type in editing stays as it is. Raises DbError.
    void load(bool showDisabled, const QVariant &selectId = QVariant());
    // The list row of the current type; -1 for a new type or an empty list.
    int currentRow() const { return m_row; }
    // Shows another type; false when the one in editing was refused.
    bool moveTo(int row);
    bool first() { return moveTo(0); }
    bool prior() { return moveTo(m_row - 1); }
    bool next() { return moveTo(m_row + 1); }
    bool last() { return moveTo(m_types.rowCount() - 1); }

    bool editing() const { return m_editing; }
    bool isNew() const { return m_new; }
    bool canNew() const { return !m_editing; }
    bool canSave() const { return m_editing; }
    bool canDelete() const { return !m_editing && m_row >= 0; }
    bool kindEnabled() const { return m_new; }
    bool presetsEnabled() const;

    // ---- the panel's boxes --------------------------------------------------------------
    // A box typed into (NAME, VM, MZ, FWZK, CPZK, FWJF, CPJF, ZSJF, CKJF).
    void setText(const QString &field, const QString &text);
    // The cursor leaves a box: factors empty or 0 become "1", others empty "0".
    // A factor above 1 is refused ("数据错误，请重新录入。") and becomes "1":
    // false, the cursor goes back to the box.
    bool leaveBox(const QString &field);
    void setKind(const QString &kind);
    void setValidityFrom(int qxfs); // 0 "办卡", 1 "首次消费"
    void setEnabled(bool enabled);  // "启用此卡"

    // ---- the buttons ----------------------------------------------------------------------
    void newType();    // "新建"; false-free: a refused type in editing stays
    bool save();       // "保存"
    bool post();       // stores the type in editing after its checks
    void cancel();     // drops the edit
    bool deleteType(); // "删除"
    int addPreset();   // "增加项目": the new row, -1 when refused or disabled
    bool deletePreset(int row); // "删除项目"

Q_SIGNALS:
    // The current type, its boxes or the editing state changed.
    void changed();

private:
    void show(int row);
    void startEditing();
    int rowOfId(const QVariant &id) const;

    QSqlDatabase m_db;
    ListModel m_types;
    CardTypes::PresetModel m_presets;
    CardTypes::TypeForm m_form;
    CardTypes::FieldStates m_fields;
    bool m_showDisabled = false;
    bool m_editing = false;
    bool m_new = false;
    bool m_loading = false;
    int m_row = -1;
};
