/*
 * Shows a record's photo and lets the user replace or clear it. A picture from a file or the
 * camera is shown first and then sent out with photoChanged. showPhoto itself emits nothing, so
 * showing a stored record does not count as a change.
 */
#include "care/forms/RecordPhotoBox.h"

#include "care/CustomerRecords.h"
#include "core/CameraPhoto.h"
#include "core/Msg.h"
#include "core/forms/Entries.h"

#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMenu>
#include <QPixmap>

RecordPhotoBox::RecordPhotoBox(QWidget *parent) : QLabel(parent)
{
    // The box frame takes one pixel on each side, so two more leave room for a full-size picture.
    setFixedSize(CameraPhoto::Width + 2, CameraPhoto::Height + 2);
    setFrameShape(QFrame::Box);
    setAlignment(Qt::AlignCenter);
    setToolTip(QStringLiteral("双击打开视频，右键弹出菜单选择"));
}

void RecordPhotoBox::showPhoto(const QVariant &bytes)
{
    QPixmap pixmap;
    // Null and bytes that are no readable picture both empty the box, so the photo shown before
    // does not stay.
    if (!bytes.isNull() && pixmap.loadFromData(bytes.toByteArray())) setPixmap(pixmap);
    else clear();
}

void RecordPhotoBox::openFile()
{
    const QString file = ChooseFile ? ChooseFile(this)
                                    : QFileDialog::getOpenFileName(this, QString(), QString(), CustomerRecords::PhotoFilter);
    if (file.isEmpty()) return;
    const auto read = CustomerRecords::ReadPhotoFile(file);
    if (!read.message.isEmpty()) {
        ShowInfo(read.message);
        clear();
        return;
    }
    showPhoto(read.bytes);
    Q_EMIT photoChanged(read.bytes);
}

void RecordPhotoBox::takePhoto()
{
    QByteArray photo;
    // TakePhoto, when set, replaces the camera window. No result or an empty picture leaves the
    // old photo and emits nothing.
    if (TakePhoto) photo = TakePhoto(this);
    else if (const auto results = Entries::open(QStringLiteral("Tfrm_Main"), {}, {QStringLiteral("Photo")}, this))
        photo = results->value(QStringLiteral("Photo")).toByteArray();
    if (photo.isEmpty()) return;
    showPhoto(photo);
    Q_EMIT photoChanged(photo);
}

void RecordPhotoBox::clearPhoto()
{
    clear();
    Q_EMIT photoChanged(QVariant());
}

void RecordPhotoBox::mouseDoubleClickEvent(QMouseEvent *)
{
    if (isEnabled()) takePhoto();
}

void RecordPhotoBox::contextMenuEvent(QContextMenuEvent *event)
{
    if (!isEnabled()) return;
    QMenu menu(this);
    menu.addAction(QStringLiteral("打开文件"), this, &RecordPhotoBox::openFile);
    menu.addAction(QStringLiteral("视频拍照"), this, &RecordPhotoBox::takePhoto);
    if (m_clearable) menu.addAction(QStringLiteral("清除照片"), this, &RecordPhotoBox::clearPhoto);
    menu.exec(event->globalPos());
}
