// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class Camera;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The camera tab of the configuration window: the settings of one camera, shown and applied
// field by field.
class CameraSettingsTab : public QWidget
{
    Q_OBJECT
public:
    explicit CameraSettingsTab(QWidget *parent = nullptr);

    void applyCaptions();
    // Writes the camera's settings into the fields.
    void showCamera(const Camera &camera);
    // Checks the fields and hands them to the camera in order; a failing field is restored from
    // the camera, fieldRefused names it and its message is shown, and what was applied before
    // it stays.
    bool applyCamera(Camera &camera);

    QLineEdit *field(const QString &name) const;
    QCheckBox *autoRecording() const { return m_autoRec; }
    QCheckBox *motionDetection() const { return m_motion; }
    // The camera type (by kind: ConnNS::kDesignCamera, kMjpegCamera, kRtspCamera) and the
    // stream address the other kinds than the first are reached by.
    QComboBox *cameraKind() const { return m_kind; }
    QLineEdit *streamAddress() const { return m_streamAddress; }
    QPushButton *reconnectButton() const { return m_reconnectBtn; }
    QPushButton *restoreButton() const { return m_restoreBtn; }

signals:
    void saveRequested();
    // A field was refused and restored; its message comes next. The window shows this tab
    // then, so the operator sees which field the message is about.
    void fieldRefused(QLineEdit *field);

private:
    void chooseVideoFolder();
    void chooseSnapshotFolder();
    bool fail(QLineEdit *field, const QString &restored, qint16 message);
    void addStreamFields();
    void showKind(int kind);
    // The camera's kind and stream address from the fields, checked; false (with the field
    // restored and its message shown) when the address does not fit the kind.
    bool applyStream(Camera &camera, bool &changed);

    QLineEdit *m_ip = nullptr;
    QLineEdit *m_port = nullptr;
    QLineEdit *m_login = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_videoPath = nullptr;
    QLineEdit *m_frameRate = nullptr;
    QLineEdit *m_frameCount = nullptr;
    QLineEdit *m_snapshotPath = nullptr;
    QLineEdit *m_preRecord = nullptr;
    QComboBox *m_kind = nullptr;
    QLineEdit *m_streamAddress = nullptr;
    QCheckBox *m_autoRec = nullptr;
    QCheckBox *m_motion = nullptr;
    QLineEdit *m_softwareMotion = nullptr; // 0 off, 1..100 sensitivity
    QPushButton *m_reconnectBtn = nullptr;
    QPushButton *m_restoreBtn = nullptr;
    QPushButton *m_saveBtn = nullptr;
    std::vector<std::pair<QWidget *, qint16>> m_labels; // labels and their short texts
};
