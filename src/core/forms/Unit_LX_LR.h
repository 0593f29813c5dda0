#pragma once
#include <QPointer>
#include <QWidget>

class QComboBox;
class QKeyEvent;
class QLineEdit;
class QListWidget;

// The short-code pop-up: a small borderless window that drops down under an
// edit box and lists the names of service items or products whose pinyin
// short code begins with what is typed; choosing a name writes it into the
// edit box. One instance, Form_LXLR, lives for the whole run; it is shown and
// hidden, and hides itself when it loses activation.
class TForm_LXLR : public QWidget
{
    Q_OBJECT
public:
    explicit TForm_LXLR(QWidget *parent = nullptr);

    // 1 service items, 2 products for sale.
    int LookupMode = 0;
    // The edit box that receives the chosen name; kept until the next call
    // (and forgotten when that box is destroyed).
    QPointer<QLineEdit> TargetEdit;

    // Stores the mode; with a target, stores it, places the window with its
    // left edge at x + 4 and its top at y + 24 (screen coordinates), clears
    // the search box and shows the list. Callers pass the edit box's screen
    // top-left minus (6, 5), and may then forward the typed key to
    // searchBox().
    void ShowLookup(int x, int y, QLineEdit *target, int mode);
    // ShowLookup for an edit box as the callers place it, just under the box;
    // a key with text that opened it is passed on to the search box.
    void DropUnder(QLineEdit *edit, int mode, const QKeyEvent *key = nullptr);

    // Refills the list from the search box; the first entry is selected.
    void fillList();
    // Writes the selected entry into the target, focuses it and hides the
    // window. False (nothing done) without a target or a selected entry.
    bool choose();
    // Moves the selection by one entry, within the list, while one is selected.
    void moveSelection(int step);

    QLineEdit *searchBox() const { return m_search; }
    QListWidget *list() const { return m_list; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLineEdit *m_search;
    QListWidget *m_list;
};

// The pop-up of the run, created at start-up after the busy window.
extern TForm_LXLR *Form_LXLR;

// Gives a drop-down of names the short-code lookup of Form_LXLR in the given
// mode: the box's text is picked, not typed; a click on it or a key with text
// drops the pop-up under it (the key goes on to the search box), and the name
// chosen there selects the first entry of that text, as a choice from the
// list does (activated). The list still drops down from its arrow.
void AttachShortCodeLookup(QComboBox *box, int mode);
