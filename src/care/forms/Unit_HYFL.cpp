/*
 * Asks for the sexes and one card type and leaves the choice in SelectedSexes and CardType for the
 * caller to read once the dialog is accepted. Each combo entry shows a name and carries the card
 * code as its data; the entry for all types carries a marker, which PressOK() turns into an empty
 * CardType.
 */
#include "care/forms/Unit_HYFL.h"

#include "care/forms/Unit_Sex.h"
#include "core/Database.h"
#include "core/ErrorLog.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
// Used only inside the combo box. The leading control character keeps it apart from ordinary card
// codes.
const QString AllTypes = QStringLiteral("\x01all");
}

TForm_HYFL::TForm_HYFL(QWidget *parent)
    : QDialog(parent), m_male(new QCheckBox(QStringLiteral("男"), this)),
      m_female(new QCheckBox(QStringLiteral("女"), this)), m_types(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("会员类别"));
    m_male->setChecked(true);
    m_female->setChecked(true);
    m_types->addItem(QStringLiteral("全部"), AllTypes);
    Guarded([this] {
        QSqlQuery q = Db::Exec(DM->db(), QStringLiteral("SELECT BM, NAME FROM BASE_CARD ORDER BY ID"));
        while (q.next()) m_types->addItem(q.value(1).toString(), q.value(0));
    });
    // Undoes the automatic selection of the first entry, so that the user has to choose a type or
    // "全部" before PressOK() accepts.
    m_types->setCurrentIndex(-1);
    m_types->setMinimumWidth(160);

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto *sexes = new QHBoxLayout;
    sexes->addWidget(m_male);
    sexes->addWidget(m_female);
    sexes->addStretch(1);
    form->addRow(QStringLiteral("性别："), sexes);
    form->addRow(QStringLiteral("卡类型："), m_types);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Guarded([this] { PressOK(); }); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(300);
}

void TForm_HYFL::PressOK()
{
    // SelectedSexes is assigned before the checks, so it can change while the dialog stays open;
    // it counts only after acceptance.
    SelectedSexes = SexCodes(m_male->isChecked(), m_female->isChecked());
    if (SelectedSexes.isEmpty()) {
        ShowInfo(QStringLiteral("请选择性别"));
        return;
    }
    if (m_types->currentIndex() < 0) {
        ShowInfo(QStringLiteral("项目为空"));
        return;
    }
    const QString type = m_types->currentData().toString();
    CardType = type == AllTypes ? QString() : type;
    accept();
}
