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

// The two marks share m_changed with the field ids. BuildGroup inserts a mark when the user clicks
// a radio button of that kind, and WriteKind writes the checked id only when the mark is present.
constexpr int kJpegRadio = 1; // change marks of the two radio selections
constexpr int kAviRadio = 2;
// This is the caption of every number refusal. In the frame rate refusal it is the text instead.
const QString kInvalid = QStringLiteral("Invalid Value");
// Both the JPEG and the AVI "Save interval" fields use this text. kTimeText is likewise shared by
// both "Time" fields.
constexpr const char *kIntervalText = "interval number should not be less than 0!";
constexpr const char *kTimeText = "Down time should be less than 2000000 and greater than 0!";

// Limit edits of the Number, Size and Time radio buttons.
constexpr int kJpegLimitEdits[] = {207, 332, 333};
// Indexed by radio id minus one. Radio ids are the rows 0 to 3, and row 0 ("No Limit") has no
// edit, so ids 1, 2 and 3 map to the Number, Size and Time edits in that order. The order must
// match the rows built in BuildJpegGroup and BuildAviGroup.
constexpr int kAviLimitEdits[] = {346, 340, 341};

// Every control's objectName is its id in decimal, for example 207 gives "207". All findChild
// lookups in this file depend on that naming.
QString idName(int id)
{
    return QString::number(id);
}

} // namespace

// ChooseSaveName passes one of these to m_saveFile: the default suffix, the default file name as
// it stands, and the name filter.
const RecordDialog::SaveRequest RecordDialog::kJpegSave{
    QStringLiteral("jpg"), QStringLiteral("RazIzuDad"), QStringLiteral("*.jpg")};
const RecordDialog::SaveRequest RecordDialog::kAviSave{
    QStringLiteral("avi"), QStringLiteral("WebCamAvi"), QStringLiteral("*.avi")};

// An empty saveFile or warn is replaced by a default. Tests or callers can inject their own file
// chooser and warning.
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
                        // The box deletes itself once dismissed. open() returns at once, so Refuse
                        // goes on to restore the field while the box is still showing.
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
    pageLayout->addWidget(BuildJpegGroup());
    pageLayout->addWidget(BuildAviGroup());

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

    // Start's result is dropped here. After a refusal the dialog simply stays open.
    connect(startButton, &QPushButton::clicked, this, [this] { Start(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Checking or unchecking either kind enables or disables its whole group through
    // UpdateEnabled.
    connect(m_jpeg, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    connect(m_avi, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    // m_auto exists only after BuildAviGroup has run, so this connect must come after the groups
    // are built. Toggling marks 344, which tells WriteFrameRate to write the Auto state.
    connect(m_auto, &QCheckBox::toggled, this, [this] {
        m_changed.insert(344);
        UpdateEnabled();
    });
    // Load fills the edits with setText, which does not emit textEdited. It checks radios with
    // setChecked, which does not emit idClicked. However, m_auto->setChecked does emit toggled
    // when the state changes, and that marks 344, so the set must be cleared afterwards.
    Load();
    // Loading is not editing: only what the user touches from here on is written.
    m_changed.clear();
}

// Creates an edit named by its id. The digits-only validator accepts only ASCII digits or an empty
// text, so no sign can be typed.
QLineEdit *RecordDialog::AddEdit(int id, bool digitsOnly)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(idName(id));
    if (digitsOnly)
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    // textEdited fires for user typing only. setText from Load or ChooseSaveName does not mark the
    // field, which is why ChooseSaveName marks its fields itself.
    connect(edit, &QLineEdit::textEdited, this, [this, id] { m_changed.insert(id); });
    return edit;
}

// The rows of one kind's group, top to bottom: the four limit radio buttons (each with its
// edit and unit), then the remaining fields.
struct RecordDialog::GroupRows {
    // One limit row holds the radio id, its label, the id of its edit (0 for none), whether that
    // edit takes digits only, and its unit label.
    struct Limit {
        int radio;
        const char *text;
        int edit;
        bool digits;
        const char *unit;
    };
    struct Field {
        const char *label;
        int edit;
        bool digits;
        int button; // a "SaveAs" button, or kAutoBox for the "Auto" check box, or 0
    };
    Limit limits[4];
    std::vector<Field> fields;
};

namespace
{

// This marker must differ from 0, which means no button, and from every SaveAs button id.
constexpr int kAutoBox = -1;

} // namespace

// Fills a grid with column 0 holding the radio or label, column 1 the edit, and column 2 the unit,
// SaveAs button or Auto box. types is an out-parameter, so the caller's member pointer is set
// here. m_auto is created only by a field whose button is kAutoBox, which is the AVI frame rate
// row.
QWidget *RecordDialog::BuildGroup(QGroupBox *group, QButtonGroup *&types, const GroupRows &rows,
                                  int radioMark, bool avi)
{
    auto *grid = new QGridLayout(group);
    types = new QButtonGroup(this);
    int row = 0;
    for (const GroupRows::Limit &limit : rows.limits) {
        auto *radio = new QRadioButton(QString::fromLatin1(limit.text));
        radio->setObjectName(idName(limit.radio));
        // The button id is the row index, 0 to 3. The recorder's type value selects the radio
        // directly, for example DownType() 2 checks "Size".
        types->addButton(radio, row);
        grid->addWidget(radio, row, 0);
        // The "No Limit" row has edit 0, so it gets neither an edit nor a unit label.
        if (limit.edit != 0) {
            grid->addWidget(AddEdit(limit.edit, limit.digits), row, 1);
            grid->addWidget(new QLabel(QString::fromLatin1(limit.unit)), row, 2);
        }
        ++row;
    }
    for (const GroupRows::Field &field : rows.fields) {
        grid->addWidget(new QLabel(QString::fromLatin1(field.label)), row, 0);
        grid->addWidget(AddEdit(field.edit, field.digits), row, 1);
        if (field.button == kAutoBox) {
            m_auto = new QCheckBox(QStringLiteral("Auto"));
            m_auto->setObjectName(idName(344));
            grid->addWidget(m_auto, row, 2);
        } else if (field.button != 0) {
            auto *saveAs = new QPushButton(QStringLiteral("SaveAs"));
            saveAs->setObjectName(idName(field.button));
            grid->addWidget(saveAs, row, 2);
            // avi is captured so that each SaveAs button fills the path and prefix of its own
            // group.
            connect(saveAs, &QPushButton::clicked, this, [this, avi] { ChooseSaveName(avi); });
        }
        ++row;
    }
    // idClicked is emitted only for user clicks, not for setChecked in Load. Only the user's own
    // choice of limit is therefore marked for writing.
    connect(types, &QButtonGroup::idClicked, this, [this, radioMark] {
        m_changed.insert(radioMark);
        UpdateEnabled();
    });
    return group;
}

QWidget *RecordDialog::BuildJpegGroup()
{
    // Built once. The edit ids must agree with kJpegLimitEdits and with the ids used in Load and
    // WriteJpeg.
    static const GroupRows kRows{{{335, "No Limit", 0, false, nullptr},
                                  {329, "Number", 207, true, "Frames"},
                                  {330, "Size", 332, true, "KBytes"},
                                  {331, "Time", 333, true, "Seconds"}},
                                 {{"Save interval", 343, true, 0},
                                  {"Save Path", 210, false, 216},
                                  {"Pre Name", 211, false, 0}}};
    m_jpegGroup = new QGroupBox(QStringLiteral("JPEG"));
    m_jpegGroup->setObjectName(idName(215));
    return BuildGroup(m_jpegGroup, m_jpegType, kRows, kJpegRadio, false);
}

QWidget *RecordDialog::BuildAviGroup()
{
    // Here the Number and Save interval edits take any text. WriteNumber reads text with toInt,
    // which yields 0 for text that is not a whole number, and the recorder's setter then judges
    // that 0.
    static const GroupRows kRows{{{342, "No Limit", 0, false, nullptr},
                                  {345, "Number", 346, false, "Frames"},
                                  {338, "Size ", 340, true, "KBytes"},
                                  {339, "Time", 341, true, "Seconds"}},
                                 {{"Frame Rate", 217, true, kAutoBox},
                                  {"Save interval", 347, false, 0},
                                  {"Maximum Number of Frame in Each File", 218, true, 0},
                                  {"Save Path", 221, false, 223},
                                  {"Pre Name", 220, false, 0}}};
    m_aviGroup = new QGroupBox(QStringLiteral("AVI"));
    return BuildGroup(m_aviGroup, m_aviType, kRows, kAviRadio, true);
}

// Copies every recorder value into its control. The set helper dereferences findChild directly, so
// each id passed must name an existing edit.
void RecordDialog::Load()
{
    auto set = [this](int id, const QString &text) {
        findChild<QLineEdit *>(idName(id))->setText(text);
    };
    const CaptureRecorder &r = m_recorder;
    // button() returns null for a type outside 0 to 3, which leaves the radios as they were.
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
    // This setChecked can emit toggled and mark 344. The constructor clears that mark after Load
    // returns.
    m_auto->setChecked(r.AutoFrame());
    set(347, QString::number(r.SaveIntervalNum()));
    set(218, QString::number(r.JpgNumInAvi()));
    set(221, r.AviPath());
    set(220, r.AviPre());
    // This must run after the radios and Auto are set, because it reads their state.
    UpdateEnabled();
}

// Within a group, only the limit edit of the checked radio is enabled. For example, JPEG checkedId
// 2 enables 332 and disables 207 and 333. "No Limit" (0) or no selection (-1) disables all three.
void RecordDialog::UpdateEnabled()
{
    m_jpegGroup->setEnabled(m_jpeg->isChecked());
    m_aviGroup->setEnabled(m_avi->isChecked());
    for (int type = 1; type <= 3; ++type) {
        findChild<QLineEdit *>(idName(kJpegLimitEdits[type - 1]))
            ->setEnabled(m_jpegType->checkedId() == type);
        findChild<QLineEdit *>(idName(kAviLimitEdits[type - 1]))
            ->setEnabled(m_aviType->checkedId() == type);
    }
    // With Auto checked, the frame rate stays visible but cannot be edited.
    findChild<QLineEdit *>(idName(217))->setReadOnly(m_auto->isChecked());
}

// Either separator counts. Without one, cut is -1, so the folder is empty and the whole name is
// kept. For example, "C:/cap/day.1.jpg" gives cut 6, folder "C:/cap/" and name "day.1", because
// only the last extension is dropped.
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

void RecordDialog::ChooseSaveName(bool avi)
{
    // The standard chooser runs its own modal loop. The QPointer shows whether this dialog was
    // deleted meanwhile, so no member is touched afterwards.
    const QPointer<RecordDialog> self(this);
    const QString chosen = m_saveFile(this, avi ? kAviSave : kJpegSave);
    if (self.isNull() || chosen.isEmpty())
        return;
    // setText does not emit textEdited, so both fields are marked here to be written on Start.
    const auto [folder, prefix] = SplitSaveName(chosen);
    const int pathId = avi ? 221 : 210;
    const int prefixId = avi ? 220 : 211;
    findChild<QLineEdit *>(idName(pathId))->setText(folder);
    findChild<QLineEdit *>(idName(prefixId))->setText(prefix);
    m_changed.insert(pathId);
    m_changed.insert(prefixId);
}

// Returns an empty string when the dialog is not accepted, when Alive() reports false, or when
// nothing is selected. Otherwise it returns the first selected file.
QString RecordDialog::StandardSaveFile(QWidget *parent, const SaveRequest &request)
{
    ModalDialog<QFileDialog> dialog(parent);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(request.defaultSuffix);
    dialog->setNameFilter(request.filter);
    dialog->selectFile(request.defaultName);
    if (dialog.Exec() != QDialog::Accepted || !dialog.Alive() || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().constFirst();
}

// Warns first, then shows the recorder's current value in the edit. The id stays in m_changed, so
// the next Start writes the restored value again.
void RecordDialog::Refuse(int id, const QString &caption, const QString &text, int current)
{
    m_warn(this, caption, text);
    findChild<QLineEdit *>(idName(id))->setText(QString::number(current));
}

// An untouched field counts as accepted. An empty edit reads as 0 and is offered to the setter
// like any other number.
bool RecordDialog::WriteNumber(const NumberField &field)
{
    if (!m_changed.contains(field.id))
        return true;
    const int value = findChild<QLineEdit *>(idName(field.id))->text().toInt();
    if ((m_recorder.*field.put)(value).ok)
        return true;
    // The restored value comes from the getter, so the edit shows what the recorder still holds.
    Refuse(field.id, kInvalid, QString::fromLatin1(field.refusal), (m_recorder.*field.get)());
    return false;
}

// While Auto is unchecked, a rate below 1 is refused without calling SetAviFrame at all. While
// Auto is checked, only the setter's verdict counts. For example, with Auto unchecked, "0" is
// refused and the edit shows AviFrame().
bool RecordDialog::WriteFrameRate()
{
    CaptureRecorder &r = m_recorder;
    if (m_changed.contains(217)) {
        const int rate = findChild<QLineEdit *>(idName(217))->text().toInt();
        if ((!m_auto->isChecked() && rate < 1) || !r.SetAviFrame(rate).ok) {
            // This box's caption and text are the other way round.
            Refuse(217, QStringLiteral("frame should not be 0!"), kInvalid, r.AviFrame());
            return false;
        }
    }
    // This is reached only when the rate was not refused, so a refused rate also leaves the Auto
    // state unwritten.
    if (m_changed.contains(344))
        r.SetAutoFrame(m_auto->isChecked());
    return true;
}

// Writes one kind's changed fields in their order; the first refused value ends it (except
// where a field says to go on).
bool RecordDialog::WriteKind(const KindFields &kind)
{
    CaptureRecorder &r = m_recorder;
    // The type is written first and its PropertyResult is not checked. checkedId() gives -1 when
    // no radio is checked.
    if (m_changed.contains(kind.radioMark))
        (r.*kind.putType)(kind.types->checkedId());
    for (const NumberField &field : kind.numbers) {
        // The frame rate entry has null pointers, so it must go to WriteFrameRate and never to
        // WriteNumber.
        const bool ok = field.id == 217 ? WriteFrameRate() : WriteNumber(field);
        // A refusal that does not stop still leaves the result true. Start then closes the dialog,
        // even though the warning was shown.
        if (!ok && field.stopsOnRefusal)
            return false;
    }
    // The path and prefix setters return nothing, so these fields are never refused.
    if (m_changed.contains(kind.pathId))
        (r.*kind.putPath)(findChild<QLineEdit *>(idName(kind.pathId))->text());
    if (m_changed.contains(kind.prefixId))
        (r.*kind.putPrefix)(findChild<QLineEdit *>(idName(kind.prefixId))->text());
    return true;
}

bool RecordDialog::WriteJpeg()
{
    using R = CaptureRecorder;
    // Fields are written in this order, and an earlier refusal that stops leaves the later ones
    // unwritten.
    static const std::vector<NumberField> kNumbers{
        {207, &R::SetDownloadNum, &R::DownloadNum, "Down number should be greater than 0!", true},
        {332, &R::SetDownloadSize, &R::DownloadSize,
         "Down size should be less than 2000000 and greater than 0!", true},
        {333, &R::SetDownloadTime, &R::DownloadTime, kTimeText, true},
        // A refused interval is reported but does not hold the other fields back.
        {343, &R::SetSaveIntervalNum, &R::SaveIntervalNum, kIntervalText, false}};
    // The order must follow KindFields' members. KindFields keeps a reference to kNumbers, which
    // is static and so outlives the call.
    return WriteKind({kJpegRadio, m_jpegType, &R::SetDownType, kNumbers, 210, &R::SetDownloadPath,
                      211, &R::SetDownloadPrefix});
}

bool RecordDialog::WriteAvi()
{
    using R = CaptureRecorder;
    // The AVI order writes size and time before number. Every entry, including the interval, stops
    // on refusal.
    static const std::vector<NumberField> kNumbers{
        {340, &R::SetAviTotalSize, &R::AviTotalSize,
         "Avi Down size should be less than 2000000 and greater than 0!", true},
        {341, &R::SetAviTotalTime, &R::AviTotalTime, kTimeText, true},
        {346, &R::SetAviDownNum, &R::AviDownNum, "Down number should be greater than 0!", true},
        {217, nullptr, nullptr, nullptr, true}, // the frame rate with its "Auto" box
        {347, &R::SetSaveIntervalNum, &R::SaveIntervalNum, kIntervalText, true},
        {218, &R::SetJpgNumInAvi, &R::JpgNumInAvi,
         "Max Jpeg Number is greater than 0 and less than 10000!", true}};
    return WriteKind({kAviRadio, m_aviType, &R::SetDownAviType, kNumbers, 221, &R::SetAviPath, 220,
                      &R::SetAviPre});
}

bool RecordDialog::Start()
{
    const bool jpeg = m_jpeg->isChecked();
    const bool avi = m_avi->isChecked();
    // JPEG is written first. A stopping refusal there skips AVI entirely, while values already
    // accepted stay in the recorder.
    if ((jpeg && !WriteJpeg()) || (avi && !WriteAvi()))
        return false;
    // With neither kind checked, the dialog still closes and StartFromDialog receives false for
    // both.
    accept();
    m_recorder.StartFromDialog(jpeg, avi);
    return true;
}

} // namespace tavlin
