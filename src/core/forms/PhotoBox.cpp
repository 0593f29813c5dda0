/*
 * Shows one picture in a label and holds its encoded bytes. Taking, loading and clearing a photo
 * all end in setPhoto, which shows the bytes through showPhoto and then emits photoChanged. An
 * owner that only displays a stored photo calls showPhoto, which emits nothing.
 */
#include "core/forms/PhotoBox.h"

#include "core/CameraPhoto.h"
#include "core/ErrorLog.h"
#include "core/Msg.h"
#include "core/forms/Entries.h"

#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMenu>
#include <QPixmap>

PhotoBox::PhotoBox(QWidget *parent, const QString &emptyText) : QLabel(parent), m_emptyText(emptyText)
{
    // The photo itself inside the frame.
    setFixedSize(CameraPhoto::Width + 2, CameraPhoto::Height + 2);
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
    setStyleSheet(QStringLiteral("background:white; color:gray;"));
    setToolTip(QStringLiteral("双击打开视频，右键弹出菜单选择"));
    m_menu = new QMenu(this);
    m_menu->addAction(QStringLiteral("视频拍照"), this, [this] { Guarded([this] { takePhoto(); }); });
    m_menu->addAction(QStringLiteral("打开文件"), this, [this] { Guarded([this] { openFile(); }); });
    m_clear = m_menu->addAction(QStringLiteral("清除照片"), this, [this] { Guarded([this] { clearPhoto(); }); });
    // A null value puts the empty text in place until the owner supplies a photo.
    showPhoto(QVariant());
}

void PhotoBox::showPhoto(const QVariant &bytes)
{
    m_photo = bytes.isNull() ? QByteArray() : bytes.toByteArray();
    QPixmap pixmap;
    if (!m_photo.isEmpty() && pixmap.loadFromData(m_photo)) {
        // The 2 pixels are those the constructor added for the frame, so the picture gets 202 x
        // 240. A 101 x 60 picture is doubled to 202 x 120, as the width is the tighter limit.
        setPixmap(pixmap.scaled(size() - QSize(2, 2), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        clear();
        setText(m_emptyText);
    }
}

void PhotoBox::setPhoto(const QByteArray &bytes)
{
    // Shown before the signal goes out, so a receiver that calls photo() already gets the new
    // bytes.
    showPhoto(bytes.isEmpty() ? QVariant() : QVariant(bytes));
    Q_EMIT photoChanged(bytes.isEmpty() ? QVariant() : QVariant(bytes));
}

void PhotoBox::takePhoto()
{
    QByteArray photo;
    // The hook goes first. Otherwise the camera window is opened by its class name and its Photo
    // property is read back by name, so both strings must match Tfrm_Main.
    if (TakePhoto) photo = TakePhoto(this);
    else if (const auto results = Entries::open(QStringLiteral("Tfrm_Main"), {}, {QStringLiteral("Photo")}, this))
        photo = results->value(QStringLiteral("Photo")).toByteArray();
    // No photo taken: the box keeps the one it has and photoChanged is not emitted.
    if (photo.isEmpty()) return;
    setPhoto(photo);
}

void PhotoBox::openFile()
{
    const QString file = ChooseFile ? ChooseFile(this)
                                    : QFileDialog::getOpenFileName(this, QString(), QString(), CameraPhoto::FileFilter);
    // A cancelled choice keeps the current photo, unlike a refused file below.
    if (file.isEmpty()) return;
    const CameraPhoto::PhotoFile read = CameraPhoto::ReadPhotoFile(file);
    if (!read.message.isEmpty()) {
        ShowInfo(read.message);
        setPhoto({});
        return;
    }
    setPhoto(read.bytes);
}

void PhotoBox::clearPhoto()
{
    setPhoto({});
}

void PhotoBox::setClearable(bool on)
{
    m_clear->setVisible(on);
}

void PhotoBox::mouseDoubleClickEvent(QMouseEvent *)
{
    if (isEnabled()) Guarded([this] { takePhoto(); });
}

void PhotoBox::contextMenuEvent(QContextMenuEvent *event)
{
    // popup() returns at once; the menu can stay open because it belongs to the box and not to
    // this call.
    if (isEnabled()) m_menu->popup(event->globalPos());
}
