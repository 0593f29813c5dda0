/*
 * Writes card numbers to IC cards through the reader, one at a time or as a batch. generate()
 * fills the number list from prefix, start code and quantity, and makeBatch() works from that list
 * alone; makeSingle() takes its own field. Both use the same initial password box, read the reader
 * settings afresh on each run, and keep the buttons disabled while cards are written.
 */
#include "members/forms/Unit_MKIC.h"

#include "core/ErrorLog.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/Keyboard.h"
#include "members/CardPassword.h"
#include "members/ICCardMaking.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace ICCardMaking;

namespace {
// Keeps what `clean` leaves of the typed text, with the cursor where it was.
void cleanAsTyped(QLineEdit *field, const std::function<QString(const QString &)> &clean)
{
    // textEdited fires for typing but not for setText(), so putting the cleaned text back does not
    // call this again.
    QObject::connect(field, &QLineEdit::textEdited, field, [field, clean](const QString &text) {
        const QString cleaned = clean(text);
        if (cleaned == text) return;
        // Moves the cursor back by what was removed to its left: if clean drops spaces, "12 3"
        // with the cursor at 3 has "12 " before it, which loses one character, so the cursor lands
        // at 2. It is worked out before setText(), which moves the cursor to the end.
        const int cursor = field->cursorPosition() - int(text.left(field->cursorPosition()).size() -
                                                         clean(text.left(field->cursorPosition())).size());
        field->setText(cleaned);
        field->setCursorPosition(cursor);
    });
}
} // namespace

TForm_MKIC::TForm_MKIC(QWidget *parent)
    : QDialog(parent), m_password(new QLineEdit(this)), m_cardNo(new QLineEdit(this)),
      m_prefix(new QLineEdit(this)), m_startCode(new QLineEdit(this)), m_quantity(new QSpinBox(this)),
      m_skip4(new QCheckBox(QStringLiteral("逢4跳过"), this)), m_skip7(new QCheckBox(QStringLiteral("逢7跳过"), this)),
      m_numbers(new QListWidget(this)), m_single(Inputs::Button(QStringLiteral("单个制卡"), this)),
      m_generate(Inputs::Button(QStringLiteral("生成编码"), this)),
      m_batch(Inputs::Button(QStringLiteral("批量制卡"), this))
{
    setWindowTitle(QStringLiteral("IC卡制卡"));
    resize(460, 560);
    auto *outer = new QVBoxLayout(this);

    auto *top = new QFormLayout;
    // A preset for no particular reader kind; showEvent() replaces it once the setting is read.
    m_password->setText(PresetPassword(QString()));
    m_password->setMaxLength(PasswordLength(QString()));
    cleanAsTyped(m_password, CleanPassword);
    top->addRow(QStringLiteral("会员卡初始密码："), m_password);
    outer->addLayout(top);

    auto *single = new QGroupBox(QStringLiteral("单个制卡"), this);
    auto *singleRow = new QHBoxLayout(single);
    m_cardNo->setMaxLength(20); // the longest card number a member row holds
    cleanAsTyped(m_cardNo, CardPassword::CleanCardText);
    singleRow->addWidget(new QLabel(QStringLiteral("会员卡号："), single));
    singleRow->addWidget(m_cardNo, 1);
    singleRow->addWidget(m_single);
    outer->addWidget(single);

    auto *batch = new QGroupBox(QStringLiteral("批量制卡"), this);
    auto *batchLayout = new QVBoxLayout(batch);
    auto *fields = new QFormLayout;
    m_prefix->setMaxLength(MaxPrefixLength);
    // Accepts digits or nothing at all; being text, the code keeps its leading zeros on the way to
    // GenerateNumbers().
    m_startCode->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_startCode));
    m_quantity->setRange(0, MaxQuantity);
    fields->addRow(QStringLiteral("卡号前缀："), m_prefix);
    fields->addRow(QStringLiteral("起始编码："), m_startCode);
    fields->addRow(QStringLiteral("数量："), m_quantity);
    batchLayout->addLayout(fields);
    auto *options = new QHBoxLayout;
    options->addWidget(m_skip4);
    options->addWidget(m_skip7);
    options->addStretch();
    options->addWidget(m_generate);
    batchLayout->addLayout(options);
    batchLayout->addWidget(m_numbers, 1);
    auto *batchButtons = new QHBoxLayout;
    batchButtons->addStretch();
    batchButtons->addWidget(m_batch);
    batchLayout->addLayout(batchButtons);
    outer->addWidget(batch, 1);

    connect(m_single, &QPushButton::clicked, this, [this] { Guarded([this] { makeSingle(); }); });
    connect(m_generate, &QPushButton::clicked, this, [this] { Guarded([this] { generate(); }); });
    connect(m_batch, &QPushButton::clicked, this, [this] { Guarded([this] { makeBatch(); }); });
    EnterMovesFocus::install(this);
}

void TForm_MKIC::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Later shows leave the box alone, so a password typed by the user is kept.
    if (m_shown) return;
    m_shown = true;
    // The password box follows the reader kind of the settings.
    const QString icType = DM->GetSysParam(QStringLiteral("IC_ICTYPE"), QStringLiteral("0"));
    // The length goes first, since setText() cuts its text to the current maximum and the earlier
    // one may be shorter.
    m_password->setMaxLength(PasswordLength(icType));
    m_password->setText(PresetPassword(icType));
}

void TForm_MKIC::setBusy(bool busy)
{
    m_single->setEnabled(!busy);
    m_generate->setEnabled(!busy);
    m_batch->setEnabled(!busy);
}

void TForm_MKIC::makeSingle()
{
    const QString cardNo = CardPassword::CleanCardText(m_cardNo->text());
    setBusy(true);
    // Starts as Failed, and ran is tested as well, so the field is emptied only after a reported
    // write; otherwise the number stays for another try.
    Outcome outcome = Outcome::Failed;
    const bool ran = Guarded([&] { outcome = MakeSingle(ReadReaderSettings(*DM), cardNo, m_password->text()); });
    setBusy(false);
    if (ran && outcome == Outcome::Written) m_cardNo->clear();
    m_cardNo->setFocus();
}

void TForm_MKIC::generate()
{
    m_numbers->clear();
    m_numbers->addItems(GenerateNumbers(m_prefix->text(), m_startCode->text(), m_quantity->value(),
                                        m_skip4->isChecked(), m_skip7->isChecked()));
}

void TForm_MKIC::makeBatch()
{
    QStringList numbers;
    // Copied from the list, so a prefix or quantity changed since generate() has no effect on this
    // batch.
    for (int i = 0; i < m_numbers->count(); ++i) numbers.append(m_numbers->item(i)->text());
    if (numbers.isEmpty()) return;
    setBusy(true);
    Guarded([&] {
        // The index counts within the batch and equals the list row, so the selection follows the
        // progress.
        MakeBatch(ReadReaderSettings(*DM), numbers, m_password->text(), [this](qsizetype index) {
            m_numbers->setCurrentRow(int(index));
            m_numbers->scrollToItem(m_numbers->currentItem());
        });
    });
    setBusy(false);
}
