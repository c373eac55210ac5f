// SPDX-License-Identifier: MIT
#include "RecordDialog.h"

#include "CaptureRecorder.h"
#include "ModalDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tavlin
{

namespace
{

constexpr int kJpegRadio = 1; // change marks of the two radio selections
constexpr int kAviRadio = 2;
const QString kInvalid = QStringLiteral("Invalid Value");
const QString kIntervalText = QStringLiteral("interval number should not be less than 0!");
const QString kTimeText =
    QStringLiteral("Down time should be less than 2000000 and greater than 0!");

// Limit edits of the Number, Size and Time radio buttons.
constexpr int kJpegLimitEdits[] = {207, 332, 333};
constexpr int kAviLimitEdits[] = {346, 340, 341};

QString idName(int id)
{
    return QString::number(id);
}

} // namespace

const RecordDialog::SaveRequest RecordDialog::kJpegSave{
    QStringLiteral("jpg"), QStringLiteral("RazIzuDad"), QStringLiteral("*.jpg")};
const RecordDialog::SaveRequest RecordDialog::kAviSave{
    QStringLiteral("avi"), QStringLiteral("WebCamAvi"), QStringLiteral("*.avi")};

RecordDialog::RecordDialog(CaptureRecorder &recorder, QWidget *parent, SaveFileFn saveFile,
                           WarnFn warn)
    : QDialog(parent), m_recorder(recorder),
      m_saveFile(saveFile ? std::move(saveFile) : SaveFileFn(&RecordDialog::StandardSaveFile)),
      m_warn(warn ? std::move(warn)
                  : WarnFn([](QWidget *owner, const QString &caption, const QString &text) {
                        // Shown without a nested event loop of its own: the checks that
                        // follow a refusal then never run on a dialog that went away with
                        // its control while the box was up.
                        auto *box = new QMessageBox(QMessageBox::Warning, caption, text,
                                                    QMessageBox::Ok, owner);
                        box->setAttribute(Qt::WA_DeleteOnClose);
                        box->open();
                    }))
{
    setWindowTitle(QStringLiteral("Image Recording"));
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    auto *select = new QGroupBox(QStringLiteral("Select"));
    select->setObjectName(idName(308));
    auto *selectLayout = new QHBoxLayout(select);
    m_jpeg = new QCheckBox(QStringLiteral("Save as JPEG"));
    m_jpeg->setObjectName(idName(306));
    m_avi = new QCheckBox(QStringLiteral("Save as AVI"));
    m_avi->setObjectName(idName(307));
    selectLayout->addWidget(m_jpeg);
    selectLayout->addWidget(m_avi);
    pageLayout->addWidget(select);
    pageLayout->addWidget(buildJpegGroup());
    pageLayout->addWidget(buildAviGroup());

    auto *tabs = new QTabWidget;
    tabs->addTab(page, QStringLiteral("DownLoad"));
    auto *startButton = new QPushButton(QStringLiteral("Start"));
    startButton->setObjectName(QStringLiteral("start"));
    startButton->setDefault(true);
    auto *cancelButton = new QPushButton(QStringLiteral("Cancel"));
    cancelButton->setObjectName(QStringLiteral("cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(startButton);
    buttons->addWidget(cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(buttons);

    connect(startButton, &QPushButton::clicked, this, [this] { start(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_jpeg, &QCheckBox::toggled, this, [this] { updateEnabled(); });
    connect(m_avi, &QCheckBox::toggled, this, [this] { updateEnabled(); });
    connect(m_auto, &QCheckBox::toggled, this, [this] {
        m_changed.insert(344);
        updateEnabled();
    });
    load();
    // Loading is not editing: only what the user touches from here on is written.
    m_changed.clear();
}

QLineEdit *RecordDialog::addEdit(int id, bool digitsOnly)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(idName(id));
    if (digitsOnly)
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    connect(edit, &QLineEdit::textEdited, this, [this, id] { m_changed.insert(id); });
    return edit;
}

QWidget *RecordDialog::buildJpegGroup()
{
    m_jpegGroup = new QGroupBox(QStringLiteral("JPEG"));
    m_jpegGroup->setObjectName(idName(215));
    auto *grid = new QGridLayout(m_jpegGroup);
    m_jpegType = new QButtonGroup(this);
    const struct {
        int id;
        const char *text;
        int edit;
        const char *unit;
    } rows[] = {{335, "No Limit", 0, nullptr},
                {329, "Number", 207, "Frames"},
                {330, "Size", 332, "KBytes"},
                {331, "Time", 333, "Seconds"}};
    for (int type = 0; type < 4; ++type) {
        auto *radio = new QRadioButton(QString::fromLatin1(rows[type].text));
        radio->setObjectName(idName(rows[type].id));
        m_jpegType->addButton(radio, type);
        grid->addWidget(radio, type, 0);
        if (rows[type].edit != 0) {
            grid->addWidget(addEdit(rows[type].edit, true), type, 1);
            grid->addWidget(new QLabel(QString::fromLatin1(rows[type].unit)), type, 2);
        }
    }
    grid->addWidget(new QLabel(QStringLiteral("Save interval")), 4, 0);
    grid->addWidget(addEdit(343, true), 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Save Path")), 5, 0);
    grid->addWidget(addEdit(210, false), 5, 1);
    auto *saveAs = new QPushButton(QStringLiteral("SaveAs"));
    saveAs->setObjectName(idName(216));
    grid->addWidget(saveAs, 5, 2);
    grid->addWidget(new QLabel(QStringLiteral("Pre Name")), 6, 0);
    grid->addWidget(addEdit(211, false), 6, 1);
    connect(saveAs, &QPushButton::clicked, this, [this] { chooseSaveName(false); });
    connect(m_jpegType, &QButtonGroup::idClicked, this, [this] {
        m_changed.insert(kJpegRadio);
        updateEnabled();
    });
    return m_jpegGroup;
}

QWidget *RecordDialog::buildAviGroup()
{
    m_aviGroup = new QGroupBox(QStringLiteral("AVI"));
    auto *grid = new QGridLayout(m_aviGroup);
    m_aviType = new QButtonGroup(this);
    const struct {
        int id;
        const char *text;
        int edit;
        bool digits;
        const char *unit;
    } rows[] = {{342, "No Limit", 0, false, nullptr},
                {345, "Number", 346, false, "Frames"},
                {338, "Size ", 340, true, "KBytes"},
                {339, "Time", 341, true, "Seconds"}};
    for (int type = 0; type < 4; ++type) {
        auto *radio = new QRadioButton(QString::fromLatin1(rows[type].text));
        radio->setObjectName(idName(rows[type].id));
        m_aviType->addButton(radio, type);
        grid->addWidget(radio, type, 0);
        if (rows[type].edit != 0) {
            grid->addWidget(addEdit(rows[type].edit, rows[type].digits), type, 1);
            grid->addWidget(new QLabel(QString::fromLatin1(rows[type].unit)), type, 2);
        }
    }
    grid->addWidget(new QLabel(QStringLiteral("Frame Rate")), 4, 0);
    grid->addWidget(addEdit(217, true), 4, 1);
    m_auto = new QCheckBox(QStringLiteral("Auto"));
    m_auto->setObjectName(idName(344));
    grid->addWidget(m_auto, 4, 2);
    grid->addWidget(new QLabel(QStringLiteral("Save interval")), 5, 0);
    grid->addWidget(addEdit(347, false), 5, 1);
    grid->addWidget(new QLabel(QStringLiteral("Maximum Number of Frame in Each File")), 6, 0);
    grid->addWidget(addEdit(218, true), 6, 1);
    grid->addWidget(new QLabel(QStringLiteral("Save Path")), 7, 0);
    grid->addWidget(addEdit(221, false), 7, 1);
    auto *saveAs = new QPushButton(QStringLiteral("SaveAs"));
    saveAs->setObjectName(idName(223));
    grid->addWidget(saveAs, 7, 2);
    grid->addWidget(new QLabel(QStringLiteral("Pre Name")), 8, 0);
    grid->addWidget(addEdit(220, false), 8, 1);
    connect(saveAs, &QPushButton::clicked, this, [this] { chooseSaveName(true); });
    connect(m_aviType, &QButtonGroup::idClicked, this, [this] {
        m_changed.insert(kAviRadio);
        updateEnabled();
    });
    return m_aviGroup;
}

void RecordDialog::load()
{
    auto set = [this](int id, const QString &text) {
        findChild<QLineEdit *>(idName(id))->setText(text);
    };
    const CaptureRecorder &r = m_recorder;
    if (QAbstractButton *radio = m_jpegType->button(r.DownType()))
        radio->setChecked(true);
    set(207, QString::number(r.DownloadNum()));
    set(332, QString::number(r.DownloadSize()));
    set(333, QString::number(r.DownloadTime()));
    set(343, QString::number(r.SaveIntervalNum()));
    set(210, r.DownloadPath());
    set(211, r.DownloadPrefix());
    if (QAbstractButton *radio = m_aviType->button(r.DownAviType()))
        radio->setChecked(true);
    set(346, QString::number(r.AviDownNum()));
    set(340, QString::number(r.AviTotalSize()));
    set(341, QString::number(r.AviTotalTime()));
    set(217, QString::number(r.AviFrame()));
    m_auto->setChecked(r.AutoFrame());
    set(347, QString::number(r.SaveIntervalNum()));
    set(218, QString::number(r.JpgNumInAvi()));
    set(221, r.AviPath());
    set(220, r.AviPre());
    updateEnabled();
}

void RecordDialog::updateEnabled()
{
    m_jpegGroup->setEnabled(m_jpeg->isChecked());
    m_aviGroup->setEnabled(m_avi->isChecked());
    for (int type = 1; type <= 3; ++type) {
        findChild<QLineEdit *>(idName(kJpegLimitEdits[type - 1]))
            ->setEnabled(m_jpegType->checkedId() == type);
        findChild<QLineEdit *>(idName(kAviLimitEdits[type - 1]))
            ->setEnabled(m_aviType->checkedId() == type);
    }
    findChild<QLineEdit *>(idName(217))->setReadOnly(m_auto->isChecked());
}

std::pair<QString, QString> RecordDialog::SplitSaveName(const QString &fileName)
{
    const qsizetype cut =
        std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    const QString folder = fileName.left(cut + 1);
    QString name = fileName.mid(cut + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return {folder, name};
}

void RecordDialog::chooseSaveName(bool avi)
{
    const QPointer<RecordDialog> self(this);
    const QString chosen = m_saveFile(this, avi ? kAviSave : kJpegSave);
    if (self.isNull() || chosen.isEmpty())
        return;
    const auto [folder, prefix] = SplitSaveName(chosen);
    const int pathId = avi ? 221 : 210;
    const int prefixId = avi ? 220 : 211;
    findChild<QLineEdit *>(idName(pathId))->setText(folder);
    findChild<QLineEdit *>(idName(prefixId))->setText(prefix);
    m_changed.insert(pathId);
    m_changed.insert(prefixId);
}

QString RecordDialog::StandardSaveFile(QWidget *parent, const SaveRequest &request)
{
    ModalDialog<QFileDialog> dialog(parent);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(request.defaultSuffix);
    dialog->setNameFilter(request.filter);
    dialog->selectFile(request.defaultName);
    if (dialog.exec() != QDialog::Accepted || !dialog.alive() || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().constFirst();
}

void RecordDialog::refuse(int id, const QString &caption, const QString &text, int current)
{
    m_warn(this, caption, text);
    findChild<QLineEdit *>(idName(id))->setText(QString::number(current));
}

bool RecordDialog::writeNumber(int id, const std::function<bool(int)> &put,
                               const std::function<int()> &get, const QString &text)
{
    if (!m_changed.contains(id))
        return true;
    const int value = findChild<QLineEdit *>(idName(id))->text().toInt();
    if (put(value))
        return true;
    refuse(id, kInvalid, text, get());
    return false;
}

bool RecordDialog::writeJpeg()
{
    CaptureRecorder &r = m_recorder;
    if (m_changed.contains(kJpegRadio))
        r.SetDownType(m_jpegType->checkedId());
    const QString numText = QStringLiteral("Down number should be greater than 0!");
    if (!writeNumber(
            207, [&r](int v) { return r.SetDownloadNum(v).ok; }, [&r] { return r.DownloadNum(); },
            numText) ||
        !writeNumber(
            332, [&r](int v) { return r.SetDownloadSize(v).ok; }, [&r] { return r.DownloadSize(); },
            QStringLiteral("Down size should be less than 2000000 and greater than 0!")) ||
        !writeNumber(
            333, [&r](int v) { return r.SetDownloadTime(v).ok; }, [&r] { return r.DownloadTime(); },
            kTimeText))
        return false;
    // A refused interval is reported but does not hold the other fields back.
    writeNumber(
        343, [&r](int v) { return r.SetSaveIntervalNum(v).ok; },
        [&r] { return r.SaveIntervalNum(); }, kIntervalText);
    if (m_changed.contains(210))
        r.SetDownloadPath(findChild<QLineEdit *>(idName(210))->text());
    if (m_changed.contains(211))
        r.SetDownloadPrefix(findChild<QLineEdit *>(idName(211))->text());
    return true;
}

bool RecordDialog::writeAvi()
{
    CaptureRecorder &r = m_recorder;
    if (m_changed.contains(kAviRadio))
        r.SetDownAviType(m_aviType->checkedId());
    if (!writeNumber(
            340, [&r](int v) { return r.SetAviTotalSize(v).ok; }, [&r] { return r.AviTotalSize(); },
            QStringLiteral("Avi Down size should be less than 2000000 and greater than 0!")) ||
        !writeNumber(
            341, [&r](int v) { return r.SetAviTotalTime(v).ok; }, [&r] { return r.AviTotalTime(); },
            kTimeText) ||
        !writeNumber(
            346, [&r](int v) { return r.SetAviDownNum(v).ok; }, [&r] { return r.AviDownNum(); },
            QStringLiteral("Down number should be greater than 0!")))
        return false;
    if (m_changed.contains(217)) {
        const int rate = findChild<QLineEdit *>(idName(217))->text().toInt();
        if ((!m_auto->isChecked() && rate < 1) || !r.SetAviFrame(rate).ok) {
            // This box's caption and text are the other way round.
            refuse(217, QStringLiteral("frame should not be 0!"), kInvalid, r.AviFrame());
            return false;
        }
    }
    if (m_changed.contains(344))
        r.SetAutoFrame(m_auto->isChecked());
    if (!writeNumber(
            347, [&r](int v) { return r.SetSaveIntervalNum(v).ok; },
            [&r] { return r.SaveIntervalNum(); }, kIntervalText) ||
        !writeNumber(
            218, [&r](int v) { return r.SetJpgNumInAvi(v).ok; }, [&r] { return r.JpgNumInAvi(); },
            QStringLiteral("Max Jpeg Number is greater than 0 and less than 10000!")))
        return false;
    if (m_changed.contains(221))
        r.SetAviPath(findChild<QLineEdit *>(idName(221))->text());
    if (m_changed.contains(220))
        r.SetAviPre(findChild<QLineEdit *>(idName(220))->text());
    return true;
}

bool RecordDialog::start()
{
    const bool jpeg = m_jpeg->isChecked();
    const bool avi = m_avi->isChecked();
    if ((jpeg && !writeJpeg()) || (avi && !writeAvi()))
        return false;
    accept();
    m_recorder.StartFromDialog(jpeg, avi);
    return true;
}

} // namespace tavlin
