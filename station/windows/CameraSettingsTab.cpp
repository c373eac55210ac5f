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
using TabFieldRows::place;

// Fields stand at left 3000, 2820 wide; their labels at left 240, 45 twips lower.
constexpr TwipRect labelAt(int top)
{
    // Example: labelAt(495) is {240, 540, 2655, 255} and fieldAt(495) is {3000, 495, 2820, 285};
    // the rows below stand 300 twips apart.
    return {240, top + 45, 2655, 255};
}
constexpr TwipRect fieldAt(int top)
{
    return {3000, top, 2820, 285};
}
// Every name here must match an object name set in this file, since place() and TabFieldRows::add
// look rectangles up by that name.
constexpr DesignControl kDesign[] = {
    {"camLbl1", labelAt(495)},
    {"camTxt1", fieldAt(495)},
    {"camLbl2", labelAt(795)},
    {"camTxt2", fieldAt(795)},
    {"camLbl6", labelAt(1095)},
    {"camTxt6", fieldAt(1095)},
    {"camLbl4", labelAt(1395)},
    {"camTxt4", fieldAt(1395)},
    {"camLbl3", labelAt(1695)},
    {"camTxt3", fieldAt(1695)},
    {"camLbl8", labelAt(1995)},
    {"camTxt8", fieldAt(1995)},
    {"camLbl5", labelAt(2295)},
    {"camTxt5", fieldAt(2295)},
    {"camLbl7", labelAt(2595)},
    {"camTxt7", fieldAt(2595)},
    {"camBtn3", {5880, 1710, 255, 255}}, // the folder choosers
    {"camBtn4", {5880, 2595, 255, 255}},
    {"camChk1", {240, 3060, 2580, 255}},
    {"camChk2", {240, 3300, 2580, 195}},
    {"camLbl9", labelAt(3600)},
    {"camTxt9", fieldAt(3600)},
    {"camLbl10", labelAt(3900)},
    {"camTxt10", fieldAt(3900)},
    // The camera type and the stream address, below the pre-record and motion fields.
    {"camLbl11", labelAt(4200)},
    {"camCbo1", fieldAt(4200)},
    {"camLbl12", labelAt(4500)},
    {"camTxt11", fieldAt(4500)},
    {"cReconnBtn", {5040, 5280, 1095, 255}},
    {"camBtn1", {5040, 5640, 1095, 240}},
    {"camBtn2", {120, 5640, 1095, 240}},
};
// Text numbers passed to LangStrNS::getString; the captions follow the language file.
constexpr qint16 kKindLabelText = 100;
// The type names, by kind.
constexpr qint16 kKindTexts[] = {102, 103, 104};
// kKindTexts is indexed by the combo box row, so its length fixes how many camera kinds the box
// offers.
constexpr qint16 kStreamAddressHint = 105;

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
// The upper bound accepted by the software motion field.
constexpr qint64 kMostSoftwareMotion = 100;

// A whole number in [low, high]; blanks around it allowed.
bool numberIn(const QString &text, qint64 low, qint64 high, qint64 *value)
{
    // Empty or non-numeric text leaves ok false; "  80 " gives 80. The value is written only on
    // success, so callers keep their default on refusal.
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
    // Returning true keeps the line edit from also acting on the double click; every other event
    // goes on as usual.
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
    // The member pointer in each row receives the line edit TabFieldRows::add creates. Each label
    // goes into m_labels with its text number, and applyCaptions later writes those texts.
    static constexpr BoundFieldRow<Tab> kFields[] = {
        {{"camTxt1", "camLbl1", 8, 0}, &Tab::m_ip},
        {{"camTxt2", "camLbl2", 9, 5}, &Tab::m_port},
        {{"camTxt6", "camLbl6", 10, 0}, &Tab::m_login},
        {{"camTxt4", "camLbl4", 11, 0}, &Tab::m_password},
        {{"camTxt3", "camLbl3", 46, 0}, &Tab::m_videoPath},
        {{"camTxt8", "camLbl8", 47, 2}, &Tab::m_frameRate},
        {{"camTxt5", "camLbl5", 48, 5}, &Tab::m_frameCount},
        {{"camTxt7", "camLbl7", 59, 0}, &Tab::m_snapshotPath},
        {{"camTxt9", "camLbl9", 98, 2}, &Tab::m_preRecord},
        {{"camTxt10", "camLbl10", 115, 3}, &Tab::m_softwareMotion},
    };
    TabFieldRows::add<Tab>(this, kFields, kDesign, m_labels);
    // Shown until showCamera() puts the camera's own port in.
    m_port->setText(QStringLiteral("80"));
    m_password->setEchoMode(QLineEdit::Password);

    auto *videoBrowse = new QPushButton(QStringLiteral("..."), this);
    videoBrowse->setObjectName(QStringLiteral("camBtn3"));
    place(videoBrowse, kDesign);
    auto *snapshotBrowse = new QPushButton(QStringLiteral("..."), this);
    snapshotBrowse->setObjectName(QStringLiteral("camBtn4"));
    place(snapshotBrowse, kDesign);
    connect(videoBrowse, &QPushButton::clicked, this, &CameraSettingsTab::chooseVideoFolder);
    connect(snapshotBrowse, &QPushButton::clicked, this, &CameraSettingsTab::chooseSnapshotFolder);
    // The filter is parented to the tab, so it is deleted with it; each one calls the same slot as
    // the matching "..." button.
    m_videoPath->installEventFilter(new DoubleClickFilter(this, [this] { chooseVideoFolder(); }));
    m_snapshotPath->installEventFilter(
        new DoubleClickFilter(this, [this] { chooseSnapshotFolder(); }));

    m_autoRec = new QCheckBox(this);
    m_autoRec->setObjectName(QStringLiteral("camChk1"));
    place(m_autoRec, kDesign);
    m_motion = new QCheckBox(this);
    m_motion->setObjectName(QStringLiteral("camChk2"));
    place(m_motion, kDesign);

    m_reconnectBtn = new QPushButton(this);
    m_reconnectBtn->setObjectName(QStringLiteral("cReconnBtn"));
    place(m_reconnectBtn, kDesign);
    m_restoreBtn = new QPushButton(QStringLiteral("Restore"), this);
    m_restoreBtn->setObjectName(QStringLiteral("camBtn1"));
    place(m_restoreBtn, kDesign);
    m_saveBtn = new QPushButton(QStringLiteral("Save"), this);
    m_saveBtn->setObjectName(QStringLiteral("camBtn2"));
    place(m_saveBtn, kDesign);
    // Hidden, yet still connected, so a click forwards as saveRequested if the button is shown
    // again.
    m_saveBtn->hide();
    connect(m_saveBtn, &QPushButton::clicked, this, &CameraSettingsTab::saveRequested);
    // The stream fields must exist before applyCaptions(), which fills the kind names and the
    // address hint.
    addStreamFields();
    applyCaptions();
}

void CameraSettingsTab::addStreamFields()
{
    auto *kindLabel = new QLabel(this);
    kindLabel->setObjectName(QStringLiteral("camLbl11"));
    place(kindLabel, kDesign);
    m_labels.emplace_back(kindLabel, kKindLabelText);
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("camCbo1"));
    place(m_kind, kDesign);
    // Each entry's data is its kind number, the same as its row; its text stays empty until
    // applyCaptions().
    for (int kind = 0; kind < int(std::size(kKindTexts)); ++kind)
        m_kind->addItem(QString(), kind);
    m_streamAddress =
        TabFieldRows::add(this, {"camTxt11", "camLbl12", 101, 1024}, kDesign, m_labels);
    // The first addItem already moved the box from -1 to 0 before this connection was made, so the
    // direct call sets the address field's first enabled state.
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
        // m_labels holds only the QLabel widgets added in the constructor and in addStreamFields,
        // so the cast holds.
        static_cast<QLabel *>(label)->setText(LangStrNS::getString(number));
    }
    m_autoRec->setText(LangStrNS::getString(kAutoRecText));
    m_motion->setText(LangStrNS::getString(kMotionText));
    m_reconnectBtn->setText(LangStrNS::getString(kReconnectText));
    m_preRecord->setToolTip(LangStrNS::getString(kPreRecordTip));
    m_softwareMotion->setToolTip(LangStrNS::getString(kSoftwareMotionTip));
    // count() equals the size of kKindTexts, since addStreamFields adds one entry per text.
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
    // Through currentIndexChanged this also runs showKind, updating whether the address field can
    // be edited.
    m_kind->setCurrentIndex(camera.CameraKind());
    m_streamAddress->setText(camera.StreamAddress());
}

bool CameraSettingsTab::applyStream(Camera &camera, bool &changed)
{
    // An empty selection (-1) counts as kind 0.
    const qint32 kind = m_kind->currentIndex() < 0 ? 0 : m_kind->currentIndex();
    const QString address = m_streamAddress->text().trimmed();
    if (kind != ConnNS::kDesignCamera) {
        // A non-zero result is the text number of the refusal. The combo box goes back to the
        // camera's kind and the address field to its stored address.
        if (const qint16 message = ConnNS::streamAddressMessage(kind, address); message != 0) {
            m_kind->setCurrentIndex(camera.CameraKind());
            return fail(m_streamAddress, camera.StreamAddress(), message);
        }
    }
    // `changed` is set only after the address passes the check. For the design camera the address
    // is not checked but is still compared, so clearing it counts as a change.
    changed = kind != camera.CameraKind() || address != camera.StreamAddress();
    if (changed) {
        // The camera takes a new address only while disconnected, as it does a new IP.
        camera.disconnect();
        camera.setStream(kind, address);
    }
    return true;
}

// Restores the field to the camera's current value, emits fieldRefused with that field and shows
// the message. It returns false, so callers can return its result directly.
bool CameraSettingsTab::fail(QLineEdit *field, const QString &restored, qint16 message)
{
    field->setText(restored);
    emit fieldRefused(field);
    StationDialogs::instance().showInfo(this, message);
    return false;
}

// The checks stop at the first refused field. Settings applied before it, such as the connection
// and the video path, keep their new values, and later fields are left untouched.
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
    // Ports run 0..65535; the camera gets the port as text in connect().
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
    // Set only after both folders passed the check at the top.
    camera.setVideoPath(m_videoPath->text());

    qint64 frameRate = 0;
    // 0..30 pictures per second fits the qint16 the camera stores.
    if (!numberIn(m_frameRate->text(), 0, 30, &frameRate)) {
        return fail(m_frameRate, QString::number(camera.VideoFrameRate()), kFrameRateRange);
    }
    camera.setVideoFrameRate(static_cast<qint16>(frameRate));

    qint64 frameCount = 0;
    // At most 99999, well inside qint32.
    if (!numberIn(m_frameCount->text(), 0, 99999, &frameCount)) {
        return fail(m_frameCount, QString::number(camera.VideoNumFrame()), kFrameCountRange);
    }
    camera.setVideoNumFrame(static_cast<qint32>(frameCount));
    camera.setSnapshotPath(m_snapshotPath->text());

    qint64 preRecord = 0;
    // The upper bound comes from CameraSection, so this field and the stored section agree on the
    // largest pre-record time.
    if (!numberIn(m_preRecord->text(), 0, CameraSection::kMaxPreRecord, &preRecord)) {
        return fail(m_preRecord, QString::number(camera.PreRecordSeconds()), kPreRecordRange);
    }
    camera.setPreRecordSeconds(static_cast<qint16>(preRecord));

    // A partially checked box leaves the camera's setting as it was.
    if (m_autoRec->checkState() != Qt::PartiallyChecked) {
        camera.setAutoRec(m_autoRec->isChecked());
    }
    if (m_motion->checkState() != Qt::PartiallyChecked) {
        camera.setMotionDetection(m_motion->isChecked());
    }
    qint64 softwareMotion = 0;
    // 0..kMostSoftwareMotion, so 100 is the largest value accepted.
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
    // A cancelled chooser returns an empty string and the field keeps its text.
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
