/*
 * Ties the widgets of the settings dialog to a SettingsModel by object name: a prefix for the kind
 * of widget (sw_, ed_, tx_, cb_, rb_) followed by the setting's key. An edit goes to the model,
 * and the model's valueChanged comes back through showValue and showEnabled, so the widgets follow
 * what the model holds. While showValue writes to a widget, m_showing keeps the widget's own
 * signals from being taken for edits. The model has to be loaded before bind, which reads its
 * lists and loaded values. OK saves through the model, and Cancel closes without a save.
 */
#include "core/forms/Unit_SET.h"
#include "ui_Unit_SET.h"

#include "core/ErrorLog.h"
#include "core/Unit_DM.h"
#include "core/forms/EnterAsTab.h"
#include "core/forms/Unit_Wait.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <optional>

namespace {
const QStringList PortKeys{QStringLiteral("PX_COM"), QStringLiteral("IC_COM")};
const QStringList RateKeys{QStringLiteral("PX_RATE"), QStringLiteral("IC_ICRATE")};
// The order counts: confirm turns the slot number of a save result into an index of this list.
const QStringList PositionKeys{QStringLiteral("S_YG1"), QStringLiteral("S_YG2"), QStringLiteral("S_YG3")};

// The card key box: the model decides what an edit may make of the text.
class CardKeyValidator final : public QValidator
{
public:
    CardKeyValidator(QObject *parent, const SettingsModel &model) : QValidator(parent), m_model(model) {}
    State validate(QString &input, int &pos) const override
    {
        // The box's text is already the edited one here; the model holds the last accepted text.
        const auto text = SettingsModel::FilterCardKey(m_model.value(QStringLiteral("IC_ICPWD")), input,
                                                       m_model.cardKeyMaxLength());
        // No result means the edit is refused, and the box keeps its former text.
        if (!text) return Invalid;
        // The cursor moves back by the number of characters the filter dropped. If 8 characters
        // become 6, a cursor at 8 goes to 6, and one at 1 stops at 0 instead of going negative.
        pos = std::max(0, pos - int(input.size() - text->size()));
        input = *text;
        return Acceptable;
    }

private:
    const SettingsModel &m_model;
};

QString tradeVariant()
{
    // Runs while the members are being initialised; without a DM the model gets an empty variant.
    return DM ? DM->TradeVariant : QString();
}
} // namespace

TForm_SET::TForm_SET(QWidget *parent)
    : TForm_SET(SettingsModel::MachinePorts(), QPrinterInfo::availablePrinterNames(), parent)
{
}

TForm_SET::TForm_SET(const QStringList &ports, const QStringList &printers, QWidget *parent)
    : QDialog(parent), ui(new Ui::TForm_SET), m_model(ports, printers, tradeVariant())
{
    ui->setupUi(this);
    m_model.load();
    bind();
    InstallEnterAsTab(this);
    // The first fill is done by hand because valueChanged is connected only afterwards. From then
    // on each change also refreshes the enabled states, as one setting can decide whether another
    // may be edited.
    for (const QString &key : SettingsModel::Keys()) showValue(key);
    showEnabled();
    connect(&m_model, &SettingsModel::valueChanged, this, [this](const QString &key) {
        showValue(key);
        showEnabled();
    });
}

TForm_SET::~TForm_SET()
{
    // This frees only the struct of pointers; the widgets are children of the dialog, and QDialog
    // deletes them.
    delete ui;
}

QComboBox *TForm_SET::combo(const QString &key) const
{
    // Null when the key has no combo box; bind, showValue and showEnabled use that to try another
    // kind of widget.
    return findChild<QComboBox *>(QStringLiteral("cb_") + key);
}

void TForm_SET::bind()
{
    // The first kind of widget found for a key wins, so a key should have one kind only. showValue
    // looks in the same order.
    for (const QString &key : SettingsModel::Keys()) {
        if (auto *box = findChild<QCheckBox *>(QStringLiteral("sw_") + key)) {
            connect(box, &QCheckBox::toggled, this, [this, key](bool on) {
                if (!m_showing) m_model.setOn(key, on);
            });
        } else if (auto *edit = findChild<QLineEdit *>(QStringLiteral("ed_") + key)) {
            if (key == QLatin1String("IC_ICPWD"))
                edit->setValidator(new CardKeyValidator(edit, m_model));
            else if (const QString pattern = SettingsModel::InputPattern(key); !pattern.isEmpty())
                edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
            // textChanged also fires for setText, so the m_showing test is what tells typing from
            // showValue's own writing.
            connect(edit, &QLineEdit::textChanged, this, [this, key](const QString &text) {
                if (!m_showing) m_model.setValue(key, text);
            });
        } else if (auto *text = findChild<QPlainTextEdit *>(QStringLiteral("tx_") + key)) {
            connect(text, &QPlainTextEdit::textChanged, this, [this, key, text] {
                if (!m_showing) m_model.setValue(key, text->toPlainText());
            });
        } else if (QComboBox *list = combo(key)) {
            if (PortKeys.contains(key)) {
                list->addItems(m_model.ports());
                // Ports listen to the text and not to the chosen row, so a port name typed by hand
                // counts too.
                connect(list, &QComboBox::currentTextChanged, this, [this, key](const QString &text) {
                    if (!m_showing) m_model.setValue(key, text);
                });
            } else {
                if (RateKeys.contains(key)) list->addItems(SettingsModel::Rates());
                if (key == QLatin1String("SPRINT")) list->addItems(m_model.printers());
                if (PositionKeys.contains(key))
                    for (const auto &c : m_model.positionCategories()) list->addItem(c.text, c.value);
                // activated fires only on a choice by the user, not on setCurrentIndex, so no
                // m_showing test is needed. What is stored depends on the key: the row number for
                // IC_ICTYPE (the third row gives "2"), the item's data for a position, the item's
                // text otherwise.
                connect(list, &QComboBox::activated, this, [this, key, list](int index) {
                    if (key == QLatin1String("IC_ICTYPE"))
                        m_model.setValue(key, QString::number(index));
                    else if (PositionKeys.contains(key))
                        m_model.setValue(key, list->itemData(index).toString());
                    else
                        m_model.setValue(key, list->itemText(index));
                });
            }
            // A port, rate or printer stored but not on this machine's list
            // stays stored; it shows greyed.
            if (!PositionKeys.contains(key) && key != QLatin1String("IC_ICTYPE")) {
                // When showValue finds no row for such a value it selects index -1, and the
                // placeholder appears. An editable box draws through its line edit, which needs
                // the text as well.
                list->setPlaceholderText(m_model.loadedValue(key));
                if (list->isEditable()) list->lineEdit()->setPlaceholderText(m_model.loadedValue(key));
            } else if (PositionKeys.contains(key)) {
                // Ticking stores "0" in the position's own key and unticking empties it, so the
                // box and the list share one value. Each position list needs its any_ box in the
                // form.
                auto *any = findChild<QCheckBox *>(QStringLiteral("any_") + key);
                connect(any, &QCheckBox::toggled, this, [this, key](bool on) {
                    if (!m_showing) m_model.setValue(key, on ? QStringLiteral("0") : QString());
                });
            }
        } else {
            // The part after the key may hold no underscore, so a key that begins another key does
            // not take its buttons: for key AB, rb_AB_1 matches but rb_AB_CD_1 does not. That last
            // part is the value the button stores.
            const auto radios = findChildren<QRadioButton *>(
                QRegularExpression(QStringLiteral("^rb_%1_[^_]+$").arg(QRegularExpression::escape(key))));
            if (radios.isEmpty()) continue;
            auto *group = new QButtonGroup(this);
            for (QRadioButton *r : radios) group->addButton(r);
            m_choices.insert(key, group);
            connect(group, &QButtonGroup::buttonToggled, this, [this, key](QAbstractButton *button, bool on) {
                // A change of choice toggles two buttons, the old one off and the new one on; only
                // the second carries the new value.
                if (m_showing || !on) return;
                m_model.setValue(key, button->objectName().section(QLatin1Char('_'), -1));
            });
        }
    }

    connect(ui->btnPaperDefaults, &QPushButton::clicked, this, [this] { Guarded([this] { m_model.applyPaperDefaults(); }); });
    connect(ui->btnPoleTest, &QPushButton::clicked, this, [this] { m_model.testPoleDisplay(); });
    connect(ui->btnDrawerTest, &QPushButton::clicked, this, [this] { m_model.testCashBox(); });
    connect(ui->btnBackupPath, &QPushButton::clicked, this, [this] { chooseBackupFolder(); });
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { Guarded([this] { confirm(); }); });
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm_SET::showValue(const QString &key)
{
    const QString value = m_model.value(key);
    // Every branch has to reach the reset at the end. An early return would leave the flag set,
    // and later edits would no longer reach the model.
    m_showing = true;
    if (auto *box = findChild<QCheckBox *>(QStringLiteral("sw_") + key)) {
        box->setChecked(value == QLatin1String("1"));
    } else if (auto *edit = findChild<QLineEdit *>(QStringLiteral("ed_") + key)) {
        // While the user types, the same text comes back from the model; setting it again would
        // throw the cursor to the end.
        if (edit->text() != value) edit->setText(value);
    } else if (auto *text = findChild<QPlainTextEdit *>(QStringLiteral("tx_") + key)) {
        if (text->toPlainText() != value) {
            text->setPlainText(value);
            text->moveCursor(QTextCursor::End);
        }
    } else if (QComboBox *list = combo(key)) {
        if (PortKeys.contains(key)) {
            if (list->currentText() != value) {
                // The index goes first because choosing a row, or none, replaces the edit text.
                // setEditText then puts back a port that is not on the list.
                list->setCurrentIndex(list->findText(value));
                list->setEditText(value);
            }
        } else if (key == QLatin1String("IC_ICTYPE")) {
            bool ok = false;
            const int index = value.toInt(&ok);
            // Text that is no number, or a number past the last row, selects nothing: with 3 rows
            // "2" picks the last and "3" none.
            list->setCurrentIndex(ok && index < list->count() ? index : -1);
        } else if (PositionKeys.contains(key)) {
            list->setCurrentIndex(list->findData(value));
            findChild<QCheckBox *>(QStringLiteral("any_") + key)->setChecked(value == QLatin1String("0"));
        } else {
            list->setCurrentIndex(list->findText(value));
        }
    } else if (QButtonGroup *group = m_choices.value(key)) {
        QAbstractButton *chosen = nullptr;
        for (QAbstractButton *b : group->buttons())
            if (b->objectName().section(QLatin1Char('_'), -1) == value) chosen = b;
        if (chosen) {
            chosen->setChecked(true);
        } else { // none of its values: no button ticked
            // An exclusive group does not let its ticked button be unticked, so the rule is lifted
            // while all are cleared.
            group->setExclusive(false);
            for (QAbstractButton *b : group->buttons()) b->setChecked(false);
            group->setExclusive(true);
        }
    }
    m_showing = false;
}

void TForm_SET::showEnabled()
{
    for (const char *key : {"PX_COM", "PX_RATE", "QXSET_SY", "SY_JF_M", "IC_COM", "IC_ICRATE", "IC_ICPWD", "S_YG1",
                            "S_YG2", "S_YG3"}) {
        const QString k = QString::fromLatin1(key);
        QWidget *w = combo(k);
        if (!w) w = findChild<QWidget *>(QStringLiteral("sw_") + k);
        if (!w) w = findChild<QWidget *>(QStringLiteral("ed_") + k);
        if (w) w->setEnabled(m_model.isEnabled(k));
    }
    // The test buttons have no setting of their own; the model answers for them under these two
    // names.
    ui->btnPoleTest->setEnabled(m_model.isEnabled(QStringLiteral("PX_TEST")));
    ui->btnDrawerTest->setEnabled(m_model.isEnabled(QStringLiteral("QX_TEST")));
}

void TForm_SET::confirm()
{
    // The model says when the wait starts and ends. The optional lets the callback create and
    // destroy Busy in between, and one still held goes when the function returns.
    std::optional<Busy> busy;
    const auto result = m_model.save([&](bool on) {
        if (on)
            busy.emplace();
        else
            busy.reset();
    });
    if (result.status == SettingsModel::SaveResult::MissingPosition) {
        // Slots count from 1: slot 2 gives index 1, the list of S_YG2. Its page is brought to the
        // front first, so that the focus lands on a visible list.
        QComboBox *list = combo(PositionKeys.value(result.slot - 1));
        ui->tabs->setCurrentWidget(ui->pageStaff);
        list->setFocus();
        return;
    }
    if (result.status == SettingsModel::SaveResult::EmptyPage) {
        ui->tabs->setCurrentWidget(ui->pagePrint);
        return;
    }
    accept();
}

void TForm_SET::chooseBackupFolder()
{
    const QString folder =
        QFileDialog::getExistingDirectory(this, QStringLiteral("选择路径"), m_model.value(QStringLiteral("BKPATH")));
    // An empty folder means the dialog was cancelled, and the stored path stays.
    if (!folder.isEmpty()) m_model.setValue(QStringLiteral("BKPATH"), QDir::toNativeSeparators(folder));
}

// ActivationChange comes both when the window gains and when it loses activation; isActiveWindow
// picks out the gain.
void TForm_SET::changeEvent(QEvent *event)
{
    // The busy window of the entry, or of a stopped save, goes when the dialog is active.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && Form_Wait) Form_Wait->hide();
    QDialog::changeEvent(event);
}
