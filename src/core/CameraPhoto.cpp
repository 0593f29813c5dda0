/*
 * A camera frame is cut by Crop and encoded by ToJpeg, while ReadPhotoFile takes a finished
 * picture file and decodes it only to test it. Failure shows as a null image, empty bytes or a
 * message.
 */
#include "core/CameraPhoto.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

QImage CameraPhoto::Crop(const QImage &frame)
{
    if (frame.isNull()) return {};
    const QImage scaled = frame.convertToFormat(QImage::Format_RGB888)
                              .scaled(FrameWidth, FrameHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // 59 + 202 = 261 stays within the 320 columns, so the cut needs no filling at its right edge.
    return scaled.copy(Offset, 0, Width, Height);
}

QByteArray CameraPhoto::ToJpeg(const QImage &image)
{
    if (image.isNull()) return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG")) return {};
    return bytes;
}

CameraPhoto::PhotoFile CameraPhoto::ReadPhotoFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {{}, UnreadableText};
    const QByteArray bytes = file.readAll();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // No format is named, so the reader goes by the content, not by the file's extension.
    QImageReader reader(&buffer);
    // Only pictures go into a photo column.
    const QImage image = reader.read();
    if (image.isNull()) return {{}, UnreadableText};
    if (image.width() > Width || image.height() > Height) return {{}, WrongSizeText};
    return {bytes, {}};
}
