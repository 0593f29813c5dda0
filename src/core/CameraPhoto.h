#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

// The photo the camera window takes for a member, an employee or a record:
// 202 x 240 pixels cut from the centre of the live picture.
namespace CameraPhoto {
constexpr int Width = 202;
constexpr int Height = 240;
// The live picture is first brought to 320 x 240; the photo keeps its
// columns 59 to 260 unscaled.
constexpr int FrameWidth = 320;
constexpr int FrameHeight = 240;
constexpr int Offset = 59;

// The photo of a camera frame of any size: the frame stretched to 320 x 240,
// of which the centre strip of 202 columns is kept (24-bit RGB). Null for a
// null frame.
QImage Crop(const QImage &frame);
// The JPEG bytes of a picture; empty when it cannot be encoded.
QByteArray ToJpeg(const QImage &image);

// A picture file for a record's photo: its bytes as they are when the file
// holds a picture of at most 202 x 240 pixels; otherwise no bytes and the
// message to show ("图片文件无法读取。" for a file that is no picture).
struct PhotoFile
{
    QByteArray bytes;
    QString message;
};
PhotoFile ReadPhotoFile(const QString &path);
inline const QString WrongSizeText = QStringLiteral("图片大小错误,标准图片大小为：宽 202 像素，高 240 像素。");
inline const QString UnreadableText = QStringLiteral("图片文件无法读取。");
// The file dialog's filter for a photo file.
inline const QString FileFilter =
    QStringLiteral("All (*.jpg *.jpeg);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg)");
} // namespace CameraPhoto
