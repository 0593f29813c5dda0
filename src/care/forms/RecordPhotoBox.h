#pragma once
#include <QByteArray>
#include <QLabel>
#include <QVariant>
#include <functional>

// The photo of a record: shows a JPEG picture or nothing; its menu loads a
// file of at most 202 x 240 pixels, takes a camera picture (also a double
// click) or clears the photo. What is stored is left to the owner, through
// photoChanged (a null value clears the picture column).
class RecordPhotoBox : public QLabel
{
    Q_OBJECT
public:
    explicit RecordPhotoBox(QWidget *parent = nullptr);
    void showPhoto(const QVariant &bytes);

    void openFile();   // "打开文件"
    void takePhoto();  // "视频拍照"
    void clearPhoto(); // "清除照片"
    void setClearable(bool on) { m_clearable = on; }

    // Stand-ins for the file dialog and the camera window (tests).
    static inline std::function<QString(QWidget *)> ChooseFile;
    static inline std::function<QByteArray(QWidget *)> TakePhoto;

Q_SIGNALS:
    void photoChanged(const QVariant &bytes);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool m_clearable = true;
};
