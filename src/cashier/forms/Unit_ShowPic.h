#pragma once
#include <QByteArray>
#include <QDialog>

class QLabel;

// "会员照片": the member's 202 x 240 photo. Input Photo, the JPEG bytes
// (a copy, kept with the dialog); the caller opens the viewer only when the
// member has a photo (MemberViews::ReadPhoto is not empty).
class TForm_ShowPic : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QByteArray Photo MEMBER Photo)
public:
    explicit TForm_ShowPic(QWidget *parent = nullptr);

    QByteArray Photo;

    QLabel *picture() const { return m_picture; }

    // What showing the dialog does: displays the photo when there is one.
    void prepare();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_picture;
};
