#include "core/forms/Unit_LX_LR.h"

#include "core/ErrorLog.h"
#include "core/Pickers.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

TForm_LXLR *Form_LXLR = nullptr;

namespace {
bool IsEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// A key that starts a short code: a printable character without Ctrl or Alt.
bool StartsShortCode(const QKeyEvent *key)
{
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = key->text();
    return !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace();
}

// Drops the pop-up under a drop-down box on a click or a typed character.
class ShortCodeLookup final : public QObject
{
public:
    ShortCodeLookup(QComboBox *box, int mode) : QObject(box), m_box(box), m_mode(mode) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!Form_LXLR || !m_box->isEnabled()) return false;
        // A click on the arrow drops the box's own list.
        if (event->type() == QEvent::MouseButtonPress && watched == m_box->lineEdit()) {
            Form_LXLR->DropUnder(m_box->lineEdit(), m_mode);
            return false;
        }
        if (event->type() != QEvent::KeyPress) return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (!StartsShortCode(key)) return false; // arrows, Enter, Tab: the box's own
        Form_LXLR->DropUnder(m_box->lineEdit(), m_mode, key);
        return true;
    }

private:
    QComboBox *m_box;
    int m_mode;
};
} // namespace

void AttachShortCodeLookup(QComboBox *box, int mode)
{
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    QLineEdit *edit = box->lineEdit();
    edit->setReadOnly(true);
    // Keys reach the box (its edit's focus proxy), clicks the edit.
    auto *lookup = new ShortCodeLookup(box, mode);
    box->installEventFilter(lookup);
    edit->installEventFilter(lookup);
    // The box writes its entries' text itself; any other text is a name the
    // pop-up chose.
    QObject::connect(edit, &QLineEdit::textChanged, box, [box, edit](const QString &text) {
        if (text == box->itemText(box->currentIndex())) return;
        const int i = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (i < 0) { // a name the list lacks: keep showing what is chosen
            edit->setText(box->itemText(box->currentIndex()));
            return;
        }
        box->setCurrentIndex(i);
        Q_EMIT box->activated(i);
    });
}

TForm_LXLR::TForm_LXLR(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_search(new QLineEdit(this)),
      m_list(new QListWidget(this))
{
    setFixedSize(169, 196);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_search->setFixedWidth(169);
    layout->addWidget(m_search);
    layout->addWidget(m_list, 1);
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_search->installEventFilter(this);
    m_list->installEventFilter(this);

    connect(m_search, &QLineEdit::textEdited, this, [this] { Guarded([this] { fillList(); }); });
    connect(m_list, &QListWidget::itemEntered, this, [this](QListWidgetItem *item) { m_list->setCurrentItem(item); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { choose(); });
}

void TForm_LXLR::ShowLookup(int x, int y, QLineEdit *target, int mode)
{
    LookupMode = mode;
    if (!target) return;
    TargetEdit = target;
    // The pop-up belongs to the window of its edit box: shown over a modal
    // window (the cashier, a record dialog) it would otherwise never get a
    // key or a click.
    if (!windowHandle()) create();
    if (QWindow *owner = target->window()->windowHandle(); windowHandle()->transientParent() != owner) {
        hide(); // the blocking by modal windows is settled on showing
        windowHandle()->setTransientParent(owner);
    }
    move(x + 4, y + 24);
    // Shown all day long: the codes searched before are not kept.
    Inputs::Empty(m_search);
    show();
    raise();
    activateWindow();
    Guarded([this] { fillList(); });
    m_search->setFocus();
}

void TForm_LXLR::DropUnder(QLineEdit *edit, int mode, const QKeyEvent *key)
{
    if (!edit) return;
    const QPoint at = edit->mapToGlobal(QPoint(0, 0));
    ShowLookup(at.x() - 6, at.y() - 5, edit, mode);
    if (key && !key->text().isEmpty()) {
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text());
        QApplication::sendEvent(m_search, &copy);
    }
}

void TForm_LXLR::fillList()
{
    m_list->clear();
    m_list->addItems(Pickers::LookupNames(DM->db(), LookupMode, m_search->text()));
    if (m_list->count() > 0) m_list->setCurrentRow(0);
}

bool TForm_LXLR::choose()
{
    QListWidgetItem *item = m_list->currentItem();
    if (!TargetEdit || m_list->count() == 0 || !item || !item->isSelected()) return false;
    const QString name = item->text();
    hide();
    TargetEdit->setFocus();
    TargetEdit->setText(name);
    return true;
}

void TForm_LXLR::moveSelection(int step)
{
    const int r = m_list->currentRow();
    if (r < 0 || m_list->selectedItems().isEmpty()) return;
    const int next = std::clamp(r + step, 0, m_list->count() - 1);
    m_list->setCurrentRow(next);
}

bool TForm_LXLR::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (IsEnter(key) && (watched == m_search || watched == m_list)) {
            choose();
            return true;
        }
        if (watched == m_search && key->key() == Qt::Key_Down) {
            moveSelection(1);
            return true;
        }
        if (watched == m_search && key->key() == Qt::Key_Up) {
            moveSelection(-1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm_LXLR::keyPressEvent(QKeyEvent *event)
{
    if (IsEnter(event)) {
        choose();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TForm_LXLR::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate && isVisible()) hide();
    return QWidget::event(event);
}
