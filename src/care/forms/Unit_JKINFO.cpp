/*
 * Finds a member by card number and shows the personal details above an editable health file held
 * in a ListModel. query() looks the member up and loads the file, showFile() copies it into the
 * boxes, set() carries each edit back into the model, and save() writes the model. m_found stays
 * false until a first member is found and blocks edits until then; m_loading blocks them while the
 * boxes are being filled. A query for another member and closing both ask about unsaved changes
 * first.
 */
#include "care/forms/Unit_JKINFO.h"

#include "care/CustomerRecords.h"
#include "core/DateUtil.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/Pickers.h"
#include "core/Rounding.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/Keyboard.h"
#include "core/forms/ListWindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm_JKDA::TForm_JKDA(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("会员健康档案"));
    auto *layout = new QVBoxLayout(this);

    auto *find = new QHBoxLayout;
    find->addWidget(new QLabel(QStringLiteral("会员卡号："), this));
    m_card = new QLineEdit(this);
    m_card->setPlaceholderText(QStringLiteral("请刷卡或录入卡号......"));
    find->addWidget(m_card, 1);
    auto *queryButton = Inputs::Button(QStringLiteral("查询"), this);
    find->addWidget(queryButton);
    find->addStretch();
    layout->addLayout(find);
    connect(queryButton, &QPushButton::clicked, this, &TForm_JKDA::query);
    // textEdited fires for typing only, not for setText, so putting the cleaned text back does not
    // call this handler again.
    connect(m_card, &QLineEdit::textEdited, this, [this](const QString &t) {
        const QString clean = CustomerRecords::CleanInput(t);
        if (clean != t) m_card->setText(clean);
    });

    m_memberGroup = new QGroupBox(QStringLiteral("会员资料"), this);
    auto *panel = new QGridLayout(m_memberGroup);
    // query() fills the value labels by position, so its list of values must keep the order of
    // these captions.
    const QStringList captions = {QStringLiteral("会员姓名："), QStringLiteral("会员性别："), QStringLiteral("电话号码："),
                                  QStringLiteral("身份证号："), QStringLiteral("卡名称："),   QStringLiteral("会员卡号："),
                                  QStringLiteral("会员职业："), QStringLiteral("登记日期：")};
    for (int i = 0; i < captions.size(); ++i) {
        auto *value = new QLabel(m_memberGroup);
        value->setMinimumWidth(130);
        // Four caption and value pairs to a row: i = 5 gives row 1, with the caption in column 2
        // and the value in column 3.
        panel->addWidget(new QLabel(captions[i], m_memberGroup), i / 4, (i % 4) * 2);
        panel->addWidget(value, i / 4, (i % 4) * 2 + 1);
        m_panel.append(value);
    }
    m_memberGroup->setVisible(false);
    layout->addWidget(m_memberGroup);

    m_fileGroup = new QGroupBox(QStringLiteral("健康档案"), this);
    auto *grid = new QGridLayout(m_fileGroup);
    const QList<BodyRecords::HealthField> fields = BodyRecords::HealthFields();
    int i = 0;
    for (const auto &f : fields) {
        QWidget *editor;
        // A positive dlb names the dictionary whose items the combo offers; other fields are free
        // text.
        if (f.dlb > 0) {
            auto *combo = new QComboBox(m_fileGroup);
            // The blank entry at index 0 stands for no choice; showFile() selects it when the
            // stored value is empty.
            combo->addItem(QString(), QVariant());
            for (const auto &item : Pickers::DictItems(DM->db(), f.dlb)) combo->addItem(item.name, item.code);
            // activated comes from the user's choice only, not from setCurrentIndex. The field
            // name is copied into the lambda because f lasts for one pass of the loop.
            connect(combo, &QComboBox::activated, this, [this, combo, field = f.field] { set(field, combo->currentData()); });
            editor = combo;
        } else {
            auto *edit = new QLineEdit(m_fileGroup);
            connect(edit, &QLineEdit::textEdited, this, [this, field = f.field](const QString &t) { set(field, t); });
            editor = edit;
        }
        m_boxes.insert(f.field, editor);
        if (f.field == QLatin1String("T20")) { // the remarks take a whole row
            // Rounds up to the first row with nothing in it: at i = 18 rows 0 to 4 are begun and
            // (18 + 3) / 4 gives 5. The rows are worked out from i alone, so a field listed after
            // T20 could land in its row.
            const int row = (i + 3) / 4;
            grid->addWidget(new QLabel(f.caption, m_fileGroup), row, 0);
            grid->addWidget(editor, row, 1, 1, 7);
        } else {
            grid->addWidget(new QLabel(f.caption, m_fileGroup), i / 4, (i % 4) * 2);
            grid->addWidget(editor, i / 4, (i % 4) * 2 + 1);
        }
        ++i;
    }
    for (int c = 1; c < 8; c += 2) grid->setColumnStretch(c, 1);
    m_fileGroup->setEnabled(false);
    layout->addWidget(m_fileGroup);
    layout->addStretch();

    QList<QPushButton *> buttons;
    layout->addLayout(Inputs::ButtonRow(this, {QStringLiteral("保存"), QStringLiteral("退出")}, &buttons));
    m_save = buttons[0];
    m_save->setEnabled(false);
    connect(m_save, &QPushButton::clicked, this, &TForm_JKDA::save);
    connect(buttons[1], &QPushButton::clicked, this, &QDialog::reject);

    // Created after the boxes whose handlers write to it; set() returns early until a member is
    // found, so none of them reaches it before this point.
    m_model = new ListModel(DM->db(), QStringLiteral("BASE_KH_JKDA"), this);
    EnterMovesFocus::install(this);
    // Qt calls the filter installed last first, so Enter in the card box reaches this dialog's
    // filter before one that EnterMovesFocus may have put on the same box.
    m_card->installEventFilter(this);
    resize(860, 460);
}

// The member is looked up before anything is dropped. An unknown number therefore empties the card
// box but leaves the previous member's details and file in place, with no question asked.
void TForm_JKDA::query()
{
    const auto member = BodyRecords::FindActiveMember(DM->db(), m_card->text());
    // Another member's file replaces this one: a file typed and not saved is
    // asked for first, and Cancel keeps it with the number typed.
    if (member && !MayDropUnsaved({m_model})) return;
    m_card->clear();
    if (!member) {
        ShowInfo(CustomerRecords::NoMemberText);
        return;
    }
    const QStringList values = {member->name,     member->sex,    member->tel,        member->idCard,
                                member->cardName, member->cardNo, member->occupation, DateUtil::Caption(member->registered)};
    for (int i = 0; i < values.size(); ++i) m_panel[i]->setText(values[i]);
    m_memberGroup->setVisible(true);
    m_found = true;
    m_save->setEnabled(true);
    m_fileGroup->setEnabled(true);
    // The model must hold the new member's file before showFile() copies it into the boxes.
    BodyRecords::LoadHealthFile(*m_model, member->code);
    showFile();
    m_boxes.value(QStringLiteral("T1"))->setFocus();
}

// A member without a stored file has no row in the model; every box is then given an invalid value
// and shows blank, so nothing of the previous member remains.
void TForm_JKDA::showFile()
{
    m_loading = true;
    const bool has = m_model->rowCountLoaded() > 0;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        const QVariant v = has ? m_model->value(0, it.key()) : QVariant();
        if (auto *edit = qobject_cast<QLineEdit *>(it.value())) {
            edit->setText(Rounding::ShownText(v));
        } else if (auto *combo = qobject_cast<QComboBox *>(it.value())) {
            int i = v.toString().isEmpty() ? 0 : combo->findData(v.toString());
            // A stored code that the dictionary does not offer is added as an entry of its own, so
            // the value stays visible. With codes 1 to 5 on offer and 7 stored, findData gives -1
            // and an entry "7" is appended and selected. The entry stays in the combo for members
            // looked up later.
            if (i < 0) {
                combo->addItem(v.toString(), v.toString());
                i = combo->count() - 1;
            }
            combo->setCurrentIndex(i);
        }
    }
    m_loading = false;
}

// Edits go into the model at once; the model, not the boxes, is what save() writes and what
// MayDropUnsaved is asked about.
void TForm_JKDA::set(const QString &field, const QVariant &value)
{
    if (m_loading || !m_found) return;
    BodyRecords::SetHealthField(*m_model, field, value);
}

void TForm_JKDA::save()
{
    // A save that fails leaves the dialog open with the typed values. After a good one accept()
    // passes through done(), where MayDropUnsaved is asked again, so the save has to come first.
    if (!m_found || !m_model->save()) return;
    ShowInfo(BodyRecords::SavedHealthText);
    accept();
}

bool TForm_JKDA::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_card && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            query();
            // Swallows the key, so Enter does not also press a default button or move the focus.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm_JKDA::done(int result)
{
    // accept(), reject() and Escape all arrive here, so one check covers them; returning without
    // QDialog::done keeps the dialog open.
    if (!MayDropUnsaved({m_model})) return;
    QDialog::done(result);
}
