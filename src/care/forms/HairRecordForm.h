#pragma once
#include "care/HairRecords.h"

#include <QHash>
#include <QWidget>

class CustomerBox;
class ListModel;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class PhotoBox;

// The record form of a perm or dye record: customer, the kind's hair boxes,
// the wanted effect, staff, satisfaction, review, price, dates and photo.
// It edits the row it is shown; every change goes into the model at once.
class HairRecordForm : public QWidget
{
    Q_OBJECT
public:
    HairRecordForm(HairRecords::Kind kind, QWidget *parent = nullptr);
    // Fills the drop-downs from the database (dictionary, staff, products).
    void loadLists();
    void showRow(ListModel *model, int r);
    int row() const { return m_row; }
    void refreshEnabling();

    CustomerBox *customer() const { return m_customer; }
    QWidget *box(const QString &field) const { return m_boxes.value(field); }
    PhotoBox *photo() const { return m_photo; }
    QDoubleSpinBox *priceBox() const { return m_price; }

    // The staff and product pickers behind the boxes' buttons.
    void pickStaff(const QString &field);
    void pickProduct(const QString &field);

Q_SIGNALS:
    void edited();

private:
    void set(const QString &field, const QVariant &value);
    QWidget *makeBox(const HairRecords::Field &f);

    HairRecords::Kind m_kind;
    ListModel *m_model = nullptr;
    int m_row = -1;
    bool m_loading = false;
    CustomerBox *m_customer;
    QHash<QString, QWidget *> m_boxes;   // the editor of each field (a line edit or combo box)
    QHash<QString, QList<QWidget *>> m_twins; // fields edited by two boxes
    QList<std::pair<QComboBox *, HairRecords::Field>> m_lists;
    QDateEdit *m_date;
    QDateEdit *m_nextDate;
    QDoubleSpinBox *m_price;
    PhotoBox *m_photo;
};
