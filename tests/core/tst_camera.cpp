// The camera photo: the cut from a frame, and the window's buttons without a
// camera and with frames handed to it.
#include "core/CameraPhoto.h"
#include "core/forms/U_Main.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

namespace {
// A frame whose columns are coloured by their position: red = column * 255 / (width - 1).
QImage ramp(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) image.setPixelColor(x, y, QColor(x * 255 / (width - 1), 0, y % 2 ? 255 : 0));
    return image;
}
} // namespace

class TestCamera : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Tfrm_Main::DeviceNames = {}; }

    void crop_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("320 x 240") << 320 << 240;
        QTest::newRow("640 x 480 scaled first") << 640 << 480;
    }
    void crop()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        const QImage photo = CameraPhoto::Crop(ramp(width, height));
        QCOMPARE(photo.size(), QSize(202, 240));
        // The first and last columns kept are columns 59 and 260 of the 320-wide picture.
        QVERIFY(qAbs(photo.pixelColor(0, 120).red() - 59 * 255 / 319) <= 3);
        QVERIFY(qAbs(photo.pixelColor(201, 120).red() - 260 * 255 / 319) <= 3);
        QVERIFY(CameraPhoto::Crop(QImage()).isNull());
    }

    // A picture file for a record's photo: at most 202 x 240 pixels, kept as
    // the file's bytes; anything else refused with its message.
    void photoFile_data()
    {
        QTest::addColumn<QString>("content"); // "picture", "text" or "none"
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("message");
        const QString wrongSize = QStringLiteral("图片大小错误,标准图片大小为：宽 202 像素，高 240 像素。");
        const QString unreadable = QStringLiteral("图片文件无法读取。");
        QTest::newRow("202 x 240") << "picture" << QSize(202, 240) << QString();
        QTest::newRow("smaller") << "picture" << QSize(100, 120) << QString();
        QTest::newRow("203 x 240") << "picture" << QSize(203, 240) << wrongSize;
        QTest::newRow("202 x 241") << "picture" << QSize(202, 241) << wrongSize;
        QTest::newRow("not a picture") << "text" << QSize() << unreadable;
        QTest::newRow("no such file") << "none" << QSize() << unreadable;
    }
    void photoFile()
    {
        QFETCH(QString, content);
        QFETCH(QSize, size);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("photo.jpg"));
        if (content == QLatin1String("picture")) {
            QImage image(size, QImage::Format_RGB888);
            image.fill(Qt::darkCyan);
            QVERIFY(image.save(path, "JPEG"));
        } else if (content == QLatin1String("text")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a picture");
        }
        QFile f(path);
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        const CameraPhoto::PhotoFile read = CameraPhoto::ReadPhotoFile(path);
        QCOMPARE(read.message, message);
        QCOMPARE(read.bytes, message.isEmpty() ? bytes : QByteArray()); // the file's bytes as they are
    }

    void noCamera()
    {
        Tfrm_Main::DeviceNames = [] { return QStringList(); };
        Tfrm_Main window;
        window.show();
        QVERIFY(window.sourceMenu()->actions().isEmpty());
        QVERIFY(!window.livePanel()->text().isEmpty()); // says there is no camera
        QVERIFY(window.snapButton()->isEnabled());
        window.snapshot();
        QVERIFY(!window.okButton()->isEnabled());
        QVERIFY(window.snapButton()->isEnabled());
        QVERIFY(window.photo().isEmpty());
    }

    void snapshots()
    {
        Tfrm_Main::DeviceNames = [] { return QStringList{"USB 摄像头", "内置摄像头"}; };
        Tfrm_Main window;
        window.show();
        QCOMPARE(window.sourceMenu()->actions().size(), 2);
        QVERIFY(!window.okButton()->isEnabled());
        QVERIFY(window.takeSnapshot(ramp(640, 480)));
        QVERIFY(window.okButton()->isEnabled());
        const QByteArray first = window.photo();
        QImage image = QImage::fromData(first, "JPEG");
        QCOMPARE(image.size(), QSize(202, 240));
        // The second snapshot replaces the first.
        QImage blue(320, 240, QImage::Format_RGB888);
        blue.fill(Qt::blue);
        QVERIFY(window.takeSnapshot(blue));
        QVERIFY(window.photo() != first);
        QVERIFY(QImage::fromData(window.photo(), "JPEG").pixelColor(100, 100).blue() > 200);
        // A failed one keeps the photo and disables "确定".
        const QByteArray kept = window.photo();
        QVERIFY(!window.takeSnapshot(QImage()));
        QCOMPARE(window.photo(), kept);
        QVERIFY(!window.okButton()->isEnabled());
        QCOMPARE(window.property("Photo").toByteArray(), kept);
    }
};

SALON_TEST_MAIN(TestCamera)
#include "tst_camera.moc"
