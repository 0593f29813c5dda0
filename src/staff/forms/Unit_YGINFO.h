#pragma once
#include "core/forms/PhotoBox.h"
#include "staff/Employees.h"

#include <QByteArray>
#include <QDialog>
#include <QHash>

class ListModel;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;

// "员工信息设置": the dialog of one employee, on a row of the employee list.
// "确定" runs the checks in order (a refusal shows its message and focuses
// its box), writes the boxes and the photo into the row and saves the list;
// the dialog stays open when the write fails. "退出" leaves the row as it
// was; the list drops it.
class TForm_YGINFO : public QDialog
{
    Q_OBJECT
public:
    TForm_YGINFO(ListModel *model, int row, const Employees::Lookups &lookups, QWidget *parent = nullptr);

    // The box of a field (BM, NAME, YSEX, YDATE, YJL, ...), nullptr when none.
    QWidget *box(const QString &field) const { return m_boxes.value(field); }
    QLineEdit *edit(const QString &field) const;
    QComboBox *combo(const QString &field) const;
    QDateEdit *dateBox(const QString &field) const;
    QPlainTextEdit *history() const { return m_history; }
    PhotoBox *photoBox() const { return m_photo; }
    // The photo bytes the row will get (empty: none).
    QByteArray photo() const { return m_photo->photo(); }
    // Chooses the code of a drop-down (empty: none).
    void setComboCode(const QString &field, const QString &code);

    // "确定".
    void confirm();
    // The photo box's commands: "视频拍照", "打开文件", "清除照片".
    void takePhoto() { m_photo->takePhoto(); }
    void openPhotoFile() { m_photo->openFile(); }
    void clearPhoto() { m_photo->clearPhoto(); }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *addEdit(const QString &field);
    QComboBox *addCombo(const QString &field, const QList<PickList::Item> &items, bool blank);
    QDateEdit *addDate(const QString &field);
    void fill();
    QVariant comboValue(const QString &field) const;
    QVariant dateValue(const QString &field) const;

    ListModel *m_model;
    int m_row;
    QHash<QString, QWidget *> m_boxes;
    QPlainTextEdit *m_history;
    PhotoBox *m_photo;
};
