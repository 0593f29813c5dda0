#include "core/CameraPhoto.h"

#include <QBuffer>

QImage CameraPhoto::Crop(const QImage &frame)
{
    if (frame.isNull()) return {};
    const QImage scaled = frame.convertToFormat(QImage::Format_RGB888)
                              .scaled(FrameWidth, FrameHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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
