#pragma once
#include <QByteArray>
#include <QLabel>
#include <QVariant>
#include <functional>

class QMenu;

// The photo of a member, an employee or a care record: shows a JPEG picture,
// or the empty text when there is none. A double click or the menu item
// "视频拍照" takes a camera photo; "打开文件" loads a file of at most
// 202 x 240 pixels (a refused file empties the box); "清除照片" clears it.
// The box holds the photo it shows; what is stored is left to the owner,
// through photoChanged (a null value clears the picture column).
class PhotoBox : public QLabel
{
    Q_OBJECT
public:
    explicit PhotoBox(QWidget *parent = nullptr, const QString &emptyText = QString());

    // Shows a stored photo (no photoChanged).
    void showPhoto(const QVariant &bytes);
    // The photo the box holds; empty when none.
    QByteArray photo() const { return m_photo; }

    void takePhoto();  // "视频拍照" and a double click
    void openFile();   // "打开文件"
    void clearPhoto(); // "清除照片"
    // Without "清除照片" in the menu.
    void setClearable(bool on);
    QMenu *menu() const { return m_menu; }

    // Stand-ins for the file dialog and the camera window (tests).
    static inline std::function<QString(QWidget *)> ChooseFile;
    static inline std::function<QByteArray(QWidget *)> TakePhoto;

Q_SIGNALS:
    void photoChanged(const QVariant &bytes);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void setPhoto(const QByteArray &bytes);

    QString m_emptyText;
    QByteArray m_photo;
    QMenu *m_menu;
    QAction *m_clear;
};
