#pragma once
#include "staff/Employees.h"

#include <QByteArray>
#include <QDialog>
#include <QHash>
#include <functional>

class ListModel;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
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
    QLabel *photoBox() const { return m_photo; }
    QMenu *photoMenu() const { return m_photoMenu; }
    // The photo bytes the row will get (empty: none).
    QByteArray photo() const { return m_picture; }
    // Chooses the code of a drop-down (empty: none).
    void setComboCode(const QString &field, const QString &code);

    // "确定".
    void confirm();
    // The photo box's commands: "视频拍照", "打开文件", "清除照片".
    void takePhoto();
    void openPhotoFile();
    void clearPhoto();

    // Runs the camera window and returns its photo (empty when cancelled);
    // the default opens the camera entry. Tests replace it.
    static inline std::function<QByteArray(QWidget *parent)> TakePhoto;
    // Asks for a picture file; the default shows the file dialog. Tests replace it.
    static inline std::function<QString(QWidget *parent)> ChoosePhotoFile;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *addEdit(const QString &field);
    QComboBox *addCombo(const QString &field, const QList<PickList::Item> &items, bool blank);
    QDateEdit *addDate(const QString &field);
    void fill();
    void showPicture(const QByteArray &bytes);
    QVariant comboValue(const QString &field) const;
    QVariant dateValue(const QString &field) const;

    ListModel *m_model;
    int m_row;
    QHash<QString, QWidget *> m_boxes;
    QPlainTextEdit *m_history;
    QLabel *m_photo;
    QMenu *m_photoMenu;
    QByteArray m_picture;
};
