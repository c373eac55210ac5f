// SPDX-License-Identifier: MIT
#include "CameraSettingsTab.h"

#include "Camera.h"
#include "CameraSection.h"
#include "ConnNS.h"
#include "LangStrNS.h"
#include "StationDialogs.h"
#include "TabFieldRows.h"
#include "Viewer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{
using TabFieldRows::inTab;

// Fields stand at left 3000, 2820 wide; their labels at left 240, 45 twips lower.
constexpr TabFieldRow row(const char *field, const char *label, qint16 text, int top, int maxLength)
{
    return {field, label, text, {240, top + 45, 2655, 255}, {3000, top, 2820, 285}, maxLength};
}
constexpr TwipRect kKindLabel{240, 4245, 2655, 255};
constexpr TwipRect kKindCombo{3000, 4200, 2820, 285};
constexpr qint16 kKindLabelText = 100;
// The type names, by kind.
constexpr qint16 kKindTexts[] = {102, 103, 104};
constexpr qint16 kStreamAddressHint = 105;

constexpr TwipRect kVideoBrowseBtn{5880, 1710, 255, 255};
constexpr TwipRect kSnapshotBrowseBtn{5880, 2595, 255, 255};
constexpr TwipRect kAutoRecChk{240, 3060, 2580, 255};
constexpr TwipRect kMotionChk{240, 3300, 2580, 195};
constexpr TwipRect kReconnectBtn{5040, 5280, 1095, 255};
constexpr TwipRect kRestoreBtn{5040, 5640, 1095, 240};
constexpr TwipRect kSaveBtn{120, 5640, 1095, 240};

constexpr qint16 kAutoRecText = 28;
constexpr qint16 kMotionText = 89;
constexpr qint16 kReconnectText = 53;
constexpr qint16 kFolderTitle = 41;
constexpr qint16 kFolderMissing = 7;
constexpr qint16 kFolderIsRoot = 20;
constexpr qint16 kPortRange = 39;
constexpr qint16 kFrameRateRange = 40;
constexpr qint16 kFrameCountRange = 41;
constexpr qint16 kPreRecordTip = 99;
constexpr qint16 kPreRecordRange = 118;
constexpr qint16 kSoftwareMotionTip = 116;
constexpr qint16 kSoftwareMotionRange = 124;
constexpr qint64 kMostSoftwareMotion = 100;

// A whole number in [low, high]; blanks around it allowed.
bool numberIn(const QString &text, qint64 low, qint64 high, qint64 *value)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok || v < low || v > high) {
        return false;
    }
    *value = v;
    return true;
}

bool isExistingFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// Double clicks on a folder field open the folder chooser.
class DoubleClickFilter : public QObject
{
public:
    DoubleClickFilter(QObject *parent, std::function<void()> action)
        : QObject(parent), m_action(std::move(action))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick) {
            m_action();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};
} // namespace

CameraSettingsTab::CameraSettingsTab(QWidget *parent) : QWidget(parent)
{
    using Tab = CameraSettingsTab;
    static constexpr BoundFieldRow<Tab> kFields[] = {
        {row("camTxt1", "camLbl1", 8, 495, 0), &Tab::m_ip},
        {row("camTxt2", "camLbl2", 9, 795, 5), &Tab::m_port},
        {row("camTxt6", "camLbl6", 10, 1095, 0), &Tab::m_login},
        {row("camTxt4", "camLbl4", 11, 1395, 0), &Tab::m_password},
        {row("camTxt3", "camLbl3", 46, 1695, 0), &Tab::m_videoPath},
        {row("camTxt8", "camLbl8", 47, 1995, 2), &Tab::m_frameRate},
        {row("camTxt5", "camLbl5", 48, 2295, 5), &Tab::m_frameCount},
        {row("camTxt7", "camLbl7", 59, 2595, 0), &Tab::m_snapshotPath},
        {row("camTxt9", "camLbl9", 98, 3600, 2), &Tab::m_preRecord},
        {row("camTxt10", "camLbl10", 115, 3900, 3), &Tab::m_softwareMotion},
    };
    TabFieldRows::add<Tab>(this, kFields, m_labels);
    m_port->setText(QStringLiteral("80"));
    m_password->setEchoMode(QLineEdit::Password);

    auto *videoBrowse = new QPushButton(QStringLiteral("..."), this);
    videoBrowse->setObjectName(QStringLiteral("camBtn3"));
    videoBrowse->setGeometry(inTab(kVideoBrowseBtn));
    auto *snapshotBrowse = new QPushButton(QStringLiteral("..."), this);
    snapshotBrowse->setObjectName(QStringLiteral("camBtn4"));
    snapshotBrowse->setGeometry(inTab(kSnapshotBrowseBtn));
    connect(videoBrowse, &QPushButton::clicked, this, &CameraSettingsTab::chooseVideoFolder);
    connect(snapshotBrowse, &QPushButton::clicked, this, &CameraSettingsTab::chooseSnapshotFolder);
    m_videoPath->installEventFilter(new DoubleClickFilter(this, [this] { chooseVideoFolder(); }));
    m_snapshotPath->installEventFilter(
        new DoubleClickFilter(this, [this] { chooseSnapshotFolder(); }));

    m_autoRec = new QCheckBox(this);
    m_autoRec->setObjectName(QStringLiteral("camChk1"));
    m_autoRec->setGeometry(inTab(kAutoRecChk));
    m_motion = new QCheckBox(this);
    m_motion->setObjectName(QStringLiteral("camChk2"));
    m_motion->setGeometry(inTab(kMotionChk));

    m_reconnectBtn = new QPushButton(this);
    m_reconnectBtn->setObjectName(QStringLiteral("cReconnBtn"));
    m_reconnectBtn->setGeometry(inTab(kReconnectBtn));
    m_restoreBtn = new QPushButton(QStringLiteral("Restore"), this);
    m_restoreBtn->setObjectName(QStringLiteral("camBtn1"));
    m_restoreBtn->setGeometry(inTab(kRestoreBtn));
    m_saveBtn = new QPushButton(QStringLiteral("Save"), this);
    m_saveBtn->setObjectName(QStringLiteral("camBtn2"));
    m_saveBtn->setGeometry(inTab(kSaveBtn));
    m_saveBtn->hide();
    connect(m_saveBtn, &QPushButton::clicked, this, &CameraSettingsTab::saveRequested);
    addStreamFields();
    applyCaptions();
}

void CameraSettingsTab::addStreamFields()
{
    auto *kindLabel = new QLabel(this);
    kindLabel->setObjectName(QStringLiteral("camLbl11"));
    kindLabel->setGeometry(inTab(kKindLabel));
    m_labels.emplace_back(kindLabel, kKindLabelText);
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("camCbo1"));
    m_kind->setGeometry(inTab(kKindCombo));
    for (int kind = 0; kind < int(std::size(kKindTexts)); ++kind)
        m_kind->addItem(QString(), kind);
    // Below the pre-record and motion fields.
    m_streamAddress =
        TabFieldRows::add(this, row("camTxt11", "camLbl12", 101, 4500, 1024), m_labels);
    connect(m_kind, &QComboBox::currentIndexChanged, this, &CameraSettingsTab::showKind);
    showKind(ConnNS::kDesignCamera);
}

void CameraSettingsTab::showKind(int kind)
{
    // The camera family the control was made for is reached by IP and port alone.
    m_streamAddress->setEnabled(kind != ConnNS::kDesignCamera);
}

void CameraSettingsTab::applyCaptions()
{
    for (const auto &[label, number] : m_labels) {
        static_cast<QLabel *>(label)->setText(LangStrNS::getString(number));
    }
    m_autoRec->setText(LangStrNS::getString(kAutoRecText));
    m_motion->setText(LangStrNS::getString(kMotionText));
    m_reconnectBtn->setText(LangStrNS::getString(kReconnectText));
    m_preRecord->setToolTip(LangStrNS::getString(kPreRecordTip));
    m_softwareMotion->setToolTip(LangStrNS::getString(kSoftwareMotionTip));
    for (int kind = 0; kind < m_kind->count(); ++kind)
        m_kind->setItemText(kind, LangStrNS::getString(kKindTexts[kind]));
    m_streamAddress->setPlaceholderText(LangStrNS::getString(kStreamAddressHint));
}

QLineEdit *CameraSettingsTab::field(const QString &name) const
{
    return findChild<QLineEdit *>(name);
}

void CameraSettingsTab::showCamera(const Camera &camera)
{
    m_ip->setText(camera.IP());
    m_port->setText(QString::number(camera.Port()));
    m_login->setText(camera.LoginID());
    m_password->setText(camera.Password());
    m_videoPath->setText(camera.VideoPath());
    m_frameRate->setText(QString::number(camera.VideoFrameRate()));
    m_frameCount->setText(QString::number(camera.VideoNumFrame()));
    m_snapshotPath->setText(camera.SnapshotPath());
    m_autoRec->setChecked(camera.isAutoRec());
    m_motion->setChecked(camera.MotionDetection());
    m_preRecord->setText(QString::number(camera.PreRecordSeconds()));
    m_softwareMotion->setText(QString::number(camera.SoftwareMotion()));
    m_kind->setCurrentIndex(camera.CameraKind());
    m_streamAddress->setText(camera.StreamAddress());
}

bool CameraSettingsTab::applyStream(Camera &camera, bool &changed)
{
    const qint32 kind = m_kind->currentIndex() < 0 ? 0 : m_kind->currentIndex();
    const QString address = m_streamAddress->text().trimmed();
    if (kind != ConnNS::kDesignCamera) {
        if (const qint16 message = ConnNS::streamAddressMessage(kind, address); message != 0) {
            m_kind->setCurrentIndex(camera.CameraKind());
            return fail(m_streamAddress, camera.StreamAddress(), message);
        }
    }
    changed = kind != camera.CameraKind() || address != camera.StreamAddress();
    if (changed) {
        // The camera takes a new address only while disconnected, as it does a new IP.
        camera.disconnect();
        camera.setStream(kind, address);
    }
    return true;
}

bool CameraSettingsTab::fail(QLineEdit *field, const QString &restored, qint16 message)
{
    field->setText(restored);
    emit fieldRefused(field);
    StationDialogs::instance().showInfo(this, message);
    return false;
}

bool CameraSettingsTab::applyCamera(Camera &camera)
{
    // A refused folder is always said, whichever tab is shown: OK would otherwise do nothing
    // without a word.
    if (!isExistingFolder(m_videoPath->text())) {
        return fail(m_videoPath, camera.VideoPath(), kFolderMissing);
    }
    if (!isExistingFolder(m_snapshotPath->text())) {
        return fail(m_snapshotPath, camera.SnapshotPath(), kFolderMissing);
    }
    qint64 port = 0;
    if (!numberIn(m_port->text(), 0, 65535, &port)) {
        return fail(m_port, QString::number(camera.Port()), kPortRange);
    }
    bool streamChanged = false;
    if (!applyStream(camera, streamChanged))
        return false;
    const bool connected =
        camera.connect({m_ip->text(), QString::number(port), m_login->text(), m_password->text()});
    // Same IP, port and login: connect() left the camera alone, but its stream is new.
    if (streamChanged && !connected)
        camera.connect();
    camera.setVideoPath(m_videoPath->text());

    qint64 frameRate = 0;
    if (!numberIn(m_frameRate->text(), 0, 30, &frameRate)) {
        return fail(m_frameRate, QString::number(camera.VideoFrameRate()), kFrameRateRange);
    }
    camera.setVideoFrameRate(static_cast<qint16>(frameRate));

    qint64 frameCount = 0;
    if (!numberIn(m_frameCount->text(), 0, 99999, &frameCount)) {
        return fail(m_frameCount, QString::number(camera.VideoNumFrame()), kFrameCountRange);
    }
    camera.setVideoNumFrame(static_cast<qint32>(frameCount));
    camera.setSnapshotPath(m_snapshotPath->text());

    qint64 preRecord = 0;
    if (!numberIn(m_preRecord->text(), 0, CameraSection::kMaxPreRecord, &preRecord)) {
        return fail(m_preRecord, QString::number(camera.PreRecordSeconds()), kPreRecordRange);
    }
    camera.setPreRecordSeconds(static_cast<qint16>(preRecord));

    if (m_autoRec->checkState() != Qt::PartiallyChecked) {
        camera.setAutoRec(m_autoRec->isChecked());
    }
    if (m_motion->checkState() != Qt::PartiallyChecked) {
        camera.setMotionDetection(m_motion->isChecked());
    }
    qint64 softwareMotion = 0;
    if (!numberIn(m_softwareMotion->text(), 0, kMostSoftwareMotion, &softwareMotion)) {
        return fail(m_softwareMotion, QString::number(camera.SoftwareMotion()),
                    kSoftwareMotionRange);
    }
    camera.setSoftwareMotion(static_cast<qint32>(softwareMotion));
    // Handing the camera its own viewer again pushes the new settings into the control.
    camera.setViewer(camera.getViewer());
    return true;
}

void CameraSettingsTab::chooseVideoFolder()
{
    const QString folder = StationDialogs::instance().chooseFolder(
        this, LangStrNS::getString(kFolderTitle), QString());
    if (!folder.isEmpty()) {
        m_videoPath->setText(folder);
    }
}

void CameraSettingsTab::chooseSnapshotFolder()
{
    const QString folder = StationDialogs::instance().chooseFolder(
        this, LangStrNS::getString(kFolderTitle), QString());
    // A drive root (or nothing) is no place for snapshots.
    if (folder.size() < 4) {
        StationDialogs::instance().showInfo(this, kFolderIsRoot);
        return;
    }
    m_snapshotPath->setText(folder);
}
