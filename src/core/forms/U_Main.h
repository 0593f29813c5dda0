#pragma once
#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QCamera;
class QLabel;
class QMediaCaptureSession;
class QMenu;
class QPushButton;
class QVideoFrame;
class QVideoSink;

// "视频拍照": the live picture of a camera and a still photo of 202 x 240
// pixels. The result Photo holds the JPEG bytes of the last snapshot, empty
// until one succeeds; "确定" is enabled only after a successful snapshot.
// With no camera the live panel says so and "确定" stays disabled.
class Tfrm_Main : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QByteArray Photo READ photo)
public:
    explicit Tfrm_Main(QWidget *parent = nullptr);
    ~Tfrm_Main() override;

    QByteArray photo() const { return m_photo; }
    QMenu *sourceMenu() const { return m_sources; }
    QPushButton *snapButton() const { return m_snap; }
    QPushButton *okButton() const { return m_ok; }
    QLabel *livePanel() const { return m_live; }
    QLabel *photoPanel() const { return m_photoPanel; }

    // "拍照": a snapshot of the current frame of the live picture.
    void snapshot();
    // The snapshot of a frame: the photo cut from it, shown and kept; false
    // (and "确定" disabled) when there is no frame.
    bool takeSnapshot(const QImage &frame);
    // Switches the live picture to a device of the menu.
    void selectDevice(int index);

    // The names of the video input devices; tests replace it.
    static inline std::function<QStringList()> DeviceNames;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void onFrame(const QVideoFrame &frame);
    void stopCamera();
    void showLiveText(const QString &text);

    QMenu *m_sources;
    QLabel *m_live;
    QLabel *m_photoPanel;
    QPushButton *m_snap;
    QPushButton *m_ok;
    QByteArray m_photo;
    QImage m_frame; // the latest frame of the live picture
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QVideoSink> m_sink;
    std::unique_ptr<QCamera> m_camera;
};
