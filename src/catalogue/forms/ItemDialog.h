#pragma once
#include "catalogue/CatalogueItems.h"

#include <QDialog>

class ListModel;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QSpinBox;

// The edit dialog of one service item or product, on a row of its list. The
// list sets DefaultCategory and EditExisting before showing it. "确定" runs
// the kind's checks in order (a refusal shows its message and focuses its
// box), writes the boxes into the row and posts it; the dialog stays open
// when the write fails. "退出" leaves the row as it was; the list drops it.
class ItemDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString DefaultCategory MEMBER DefaultCategory)
    Q_PROPERTY(int EditExisting MEMBER EditExisting)
public:
    ItemDialog(CatalogueItems::Kind kind, ListModel *model, int row, const QString &caption, QWidget *parent);

    QString DefaultCategory;
    int EditExisting = 0;

    // The box of a field (BM, NAME, FJG, FLB, ...), nullptr when the dialog has none.
    QWidget *box(const QString &field) const;
    QLineEdit *edit(const QString &field) const;
    QComboBox *combo(const QString &field) const;
    QCheckBox *check(const QString &field) const;
    // Fills the boxes from the row (done when first shown).
    void prepare();
    // "确定".
    void confirm();
    // The boxes as typed.
    CatalogueItems::ItemForm form() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *addEdit(const QString &field);
    QComboBox *addCombo(const QString &field, const QList<PickList::Item> &items);
    void place(QGridLayout *grid, int row, int column, const QString &label, QWidget *box, bool required,
               const QString &suffix = QString());
    void setPinyin();
    static void setComboCode(QComboBox *combo, const QString &code);

    CatalogueItems::Kind m_kind;
    ListModel *m_model;
    int m_row;
    bool m_isNew;
    bool m_prepared = false;
    CatalogueItems::ItemForm m_loaded;
    QHash<QString, QWidget *> m_boxes;
    QSpinBox *m_shelfLife = nullptr;
};
