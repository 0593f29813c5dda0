/*
 * Edits one progressive tier through public members that serve as both input and result. run() or
 * the first show copies them into the boxes, choosing a subject refills the categories, and
 * confirm() checks the boxes and copies them back. The members change only when the checks pass,
 * so after a cancel the caller still finds its own values.
 */
#include "staff/forms/Unit_LJ_Set.h"

#include "core/ErrorLog.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/Keyboard.h"
#include "staff/Commissions.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

TForm_LJ_Set::TForm_LJ_Set(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("累进提成设置"));
    auto *outer = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    // Accepts up to nine digits without sign or decimal point; an empty box is also valid here and
    // is left to the check in confirm().
    auto numberBox = [this] {
        auto *e = new QLineEdit(this);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), e));
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    m_lower = numberBox();
    m_upper = numberBox();
    form->addRow(QStringLiteral("业绩下限（元）："), m_lower);
    form->addRow(QStringLiteral("业绩上限（元）："), m_upper);
    m_subject = new QComboBox(this);
    for (const PickList::Item &s : Commissions::SubjectItems()) m_subject->addItem(s.name, s.code);
    form->addRow(QStringLiteral("提成项目："), m_subject);
    m_category = new QComboBox(this);
    m_categoryLabel = new QLabel(QStringLiteral("项目类别："), this);
    form->addRow(m_categoryLabel, m_category);
    outer->addLayout(form);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    auto *quit = new QPushButton(QStringLiteral("退出"), this);
    ok->setAutoDefault(false);
    quit->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    outer->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { Guarded([this] { confirm(); }); });
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    // activated is emitted for a choice by the user, not for setCurrentIndex(), which is why
    // fillInputs() calls subjectChosen() itself.
    connect(m_subject, &QComboBox::activated, this,
            [this](int i) { Guarded([this, i] { subjectChosen(m_subject->itemData(i).toInt()); }); });
    EnterMovesFocus::install(this);
    resize(340, 180);
}

// Fills the boxes before either way of running, so a RunDialog that does not show the window finds
// them filled as well.
int TForm_LJ_Set::run()
{
    fillInputs();
    if (RunDialog) return RunDialog(*this);
    return exec();
}

void TForm_LJ_Set::showEvent(QShowEvent *event)
{
    fillInputs();
    QDialog::showEvent(event);
}

// Runs once per dialog object. run() is followed by a show event, and a window can be shown again
// later; a second fill would overwrite what the user typed. The inputs must therefore be set
// before the first run or show.
void TForm_LJ_Set::fillInputs()
{
    if (m_filled) return;
    m_filled = true;
    m_lower->setText(LowerText);
    m_upper->setText(UpperText);
    const int i = m_subject->findData(Subject);
    m_subject->setCurrentIndex(i < 0 ? 0 : i);
    // Has to come before the search for CategoryKey, because it clears and refills the category
    // box. An unknown subject falls back to the first one, and an unknown key leaves the first
    // category chosen.
    subjectChosen(m_subject->currentData().toInt());
    const int k = m_category->findData(CategoryKey);
    if (k >= 0) m_category->setCurrentIndex(k);
}

void TForm_LJ_Set::subjectChosen(int subject)
{
    m_category->clear();
    const QList<PickList::Item> categories = Commissions::SubjectCategories(DM->db(), subject);
    for (const PickList::Item &c : categories) m_category->addItem(c.name, c.code);
    // Subjects 1 and 2 take their key from the category box. For the others the box and its label
    // are hidden and confirm() uses the fixed key of the subject.
    const bool shown = subject == 1 || subject == 2;
    m_category->setVisible(shown);
    m_categoryLabel->setVisible(shown);
    if (shown && m_category->count() > 0) m_category->setCurrentIndex(0);
}

// A message from the check leaves the dialog open and the results untouched. For subject 2 the key
// is the data of the chosen category, for subject 3 it comes from FixedKey(3).
void TForm_LJ_Set::confirm()
{
    const int subject = m_subject->currentData().toInt();
    const QString key = (subject == 1 || subject == 2) ? m_category->currentData().toString()
                                                       : Commissions::FixedKey(subject);
    const QString message =
        Commissions::CheckProgressive(DM->db(), m_lower->text(), m_upper->text(), subject, key, TierId);
    if (!message.isEmpty()) {
        ShowInfo(message);
        return;
    }
    LowerText = m_lower->text().trimmed();
    UpperText = m_upper->text().trimmed();
    Subject = subject;
    CategoryKey = key;
    accept();
}
