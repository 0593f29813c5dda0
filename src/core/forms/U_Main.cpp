/*
 * Shows the live picture of a camera and cuts a still photo from it. The constructor lists the
 * devices and selects the first; selectDevice joins a camera, a session and a sink, whose frames
 * reach onFrame and are kept in m_frame. snapshot works on that last frame, and m_photo keeps the
 * resulting JPEG for the caller to read as the Photo property. Switching devices and destroying
 * the window both go through stopCamera.
 */
#include "core/forms/U_Main.h"

#include "core/CameraPhoto.h"
#include "core/ErrorLog.h"

#include <QCamera>
#include <QCameraDevice>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

namespace {
QLabel *photoBox(QWidget *parent)
{
    auto *box = new QLabel(parent);
    box->setFixedSize(CameraPhoto::Width, CameraPhoto::Height);
    box->setAlignment(Qt::AlignCenter);
    // Wrapping is for the messages, which appear in the live panel in place of the picture and can
    // be wider than it.
    box->setWordWrap(true);
    box->setFrameShape(QFrame::StyledPanel);
    box->setStyleSheet(QStringLiteral("background:#202020; color:#e0e0e0;"));
    return box;
}

QList<QCameraDevice> cameraDevices()
{
    return QMediaDevices::videoInputs();
}
} // namespace

Tfrm_Main::Tfrm_Main(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("视频拍照"));
    auto *outer = new QVBoxLayout(this);
    auto *bar = new QMenuBar(this);
    m_sources = bar->addMenu(QStringLiteral("选择视频源"));
    outer->setMenuBar(bar);

    auto *panels = new QHBoxLayout;
    auto *liveColumn = new QVBoxLayout;
    liveColumn->addWidget(new QLabel(QStringLiteral("视频"), this));
    m_live = photoBox(this);
    liveColumn->addWidget(m_live);
    auto *photoColumn = new QVBoxLayout;
    photoColumn->addWidget(new QLabel(QStringLiteral("照片"), this));
    m_photoPanel = photoBox(this);
    photoColumn->addWidget(m_photoPanel);
    panels->addLayout(liveColumn);
    panels->addSpacing(12);
    panels->addLayout(photoColumn);
    outer->addLayout(panels);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_snap = new QPushButton(QStringLiteral("拍照"), this);
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    // Push buttons in a dialog react to Enter by default. Without these two lines Enter could take
    // a snapshot or accept the dialog unasked.
    m_snap->setAutoDefault(false);
    m_ok->setAutoDefault(false);
    // Stays off until showEvent, so no snapshot can be started by the button before the window is
    // shown.
    m_snap->setEnabled(false);
    m_ok->setEnabled(false);
    buttons->addWidget(m_snap);
    buttons->addWidget(m_ok);
    outer->addLayout(buttons);
    connect(m_snap, &QPushButton::clicked, this, [this] { Guarded([this] { snapshot(); }); });
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    QStringList names;
    // Names from the hook only fill the menu; selectDevice opens no camera for them.
    if (DeviceNames) {
        names = DeviceNames();
    } else {
        for (const QCameraDevice &d : cameraDevices()) names << d.description();
    }
    if (names.isEmpty()) {
        showLiveText(QStringLiteral("没有找到视频设备"));
        return;
    }
    for (int i = 0; i < names.size(); ++i) {
        QAction *a = m_sources->addAction(names[i]);
        a->setData(i);
        // The position in the menu is the device's index for selectDevice, so the names must keep
        // the order of the device list.
        connect(a, &QAction::triggered, this, [this, i] { Guarded([this, i] { selectDevice(i); }); });
    }
    selectDevice(0);
}

Tfrm_Main::~Tfrm_Main()
{
    // Ends the capture while the panels that onFrame and the error handler write to still exist.
    stopCamera();
}

void Tfrm_Main::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_snap->setEnabled(true);
}

void Tfrm_Main::showLiveText(const QString &text)
{
    m_live->clear();
    m_live->setText(text);
}

void Tfrm_Main::stopCamera()
{
    // Stops the device before its objects go. The session was given plain pointers to the camera
    // and the sink, so the three are dropped together. Calling this with nothing running is
    // harmless: the pointers are then null.
    if (m_camera) m_camera->stop();
    m_camera.reset();
    m_session.reset();
    m_sink.reset();
    // Without this a snapshot taken just after a switch would still show the former device's
    // picture.
    m_frame = QImage();
}

void Tfrm_Main::selectDevice(int index)
{
    stopCamera();
    if (DeviceNames) return; // a test's devices give no picture
    // Read again on each switch, since a device may have been unplugged after the menu was built.
    // With 2 devices only 0 and 1 pass the check; any other index shows the message and leaves no
    // camera running.
    const QList<QCameraDevice> devices = cameraDevices();
    if (index < 0 || index >= devices.size()) {
        showLiveText(QStringLiteral("没有找到视频设备"));
        return;
    }
    showLiveText(QStringLiteral("正在连接视频设备…"));
    m_camera = std::make_unique<QCamera>(devices[index]);
    m_session = std::make_unique<QMediaCaptureSession>();
    m_sink = std::make_unique<QVideoSink>();
    m_session->setCamera(m_camera.get());
    m_session->setVideoSink(m_sink.get());
    connect(m_sink.get(), &QVideoSink::videoFrameChanged, this, &Tfrm_Main::onFrame);
    connect(m_camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error, const QString &text) {
        showLiveText(QStringLiteral("视频设备无法使用：") + text);
    });
    // Started last, with the sink and both handlers in place, so that neither an early error nor
    // the first frame is missed.
    m_camera->start();
}

void Tfrm_Main::onFrame(const QVideoFrame &frame)
{
    // An invalid frame leaves the shown picture and m_frame as they are.
    if (!frame.isValid()) return;
    // The whole frame is kept, not the cut one, because takeSnapshot does its own cropping.
    m_frame = frame.toImage();
    const QImage shown = CameraPhoto::Crop(m_frame);
    if (!shown.isNull()) m_live->setPixmap(QPixmap::fromImage(shown));
}

void Tfrm_Main::snapshot()
{
    takeSnapshot(m_frame);
}

bool Tfrm_Main::takeSnapshot(const QImage &frame)
{
    // Turned on again only after a JPEG was made. After a failed attempt the window cannot be
    // accepted with this button, although m_photo and the photo panel still hold the earlier
    // photo.
    m_ok->setEnabled(false);
    m_snap->setEnabled(false);
    const QImage photo = CameraPhoto::Crop(frame);
    const QByteArray jpeg = CameraPhoto::ToJpeg(photo);
    m_snap->setEnabled(true);
    if (jpeg.isEmpty()) return false; // the previous photo stays
    m_photo = jpeg;
    m_photoPanel->setPixmap(QPixmap::fromImage(photo));
    m_ok->setEnabled(true);
    return true;
}
