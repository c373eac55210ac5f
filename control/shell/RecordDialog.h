// SPDX-License-Identifier: MIT
#pragma once

#include "CaptureRecorder.h"

#include <QDialog>
#include <QSet>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;

namespace tavlin
{

// "Image Recording": the dialog that sets the recording properties and starts recording.
// Every control carries its id as objectName ("306", "207", ...). Only fields the user
// changed are written, and only for the kinds whose check box is checked. GUI thread only;
// the recorder outlives the dialog.
class RecordDialog : public QDialog
{
    Q_OBJECT
public:
    // What a save dialog is asked for; the answer is the chosen file name or empty.
    struct SaveRequest {
        QString defaultSuffix; // "jpg" or "avi"
        QString defaultName;
        QString filter;
    };
    using SaveFileFn = std::function<QString(QWidget *parent, const SaveRequest &)>;
    using WarnFn =
        std::function<void(QWidget *parent, const QString &caption, const QString &text)>;

    static const SaveRequest kJpegSave;
    static const SaveRequest kAviSave;

    // `saveFile` and `warn` default to the standard file dialog and a warning box.
    explicit RecordDialog(CaptureRecorder &recorder, QWidget *parent = nullptr,
                          SaveFileFn saveFile = {}, WarnFn warn = {});

    // The standard save dialog: hides nothing the user needs and asks before overwriting.
    static QString StandardSaveFile(QWidget *parent, const SaveRequest &request);
    // Folder part (through the last separator) and the file name without its extension.
    static std::pair<QString, QString> SplitSaveName(const QString &fileName);

    // "Start": writes the changed fields of the checked kinds; when all were accepted,
    // starts the checked kinds and closes. False when a value was refused (dialog stays).
    bool Start();
    // "SaveAs" of the JPEG (false) or AVI (true) group.
    void ChooseSaveName(bool avi);

private:
    struct GroupRows;
    // A number field: its put and get, the text of the box that refuses it, and whether a
    // refusal ends the writing of its kind.
    struct NumberField {
        int id;
        PropertyResult (CaptureRecorder::*put)(int);
        int (CaptureRecorder::*get)() const;
        const char *refusal;
        bool stopsOnRefusal;
    };
    // One kind's fields in the order they are written.
    struct KindFields {
        int radioMark;
        QButtonGroup *types;
        PropertyResult (CaptureRecorder::*putType)(int);
        const std::vector<NumberField> &numbers;
        int pathId;
        void (CaptureRecorder::*putPath)(const QString &);
        int prefixId;
        void (CaptureRecorder::*putPrefix)(const QString &);
    };

    QLineEdit *AddEdit(int id, bool digitsOnly);
    QWidget *BuildGroup(QGroupBox *group, QButtonGroup *&types, const GroupRows &rows,
                        int radioMark, bool avi);
    QWidget *BuildJpegGroup();
    QWidget *BuildAviGroup();
    void Load();
    void UpdateEnabled();
    bool WriteJpeg();
    bool WriteAvi();
    bool WriteKind(const KindFields &kind);
    // Writes the field when changed; on refusal warns, restores and answers false.
    bool WriteNumber(const NumberField &field);
    bool WriteFrameRate();
    void Refuse(int id, const QString &caption, const QString &text, int current);

    CaptureRecorder &m_recorder;
    SaveFileFn m_saveFile;
    WarnFn m_warn;
    QSet<int> m_changed; // field ids; 1 and 2 stand for the JPEG and AVI radio selections
    QCheckBox *m_jpeg = nullptr;
    QCheckBox *m_avi = nullptr;
    QGroupBox *m_jpegGroup = nullptr;
    QGroupBox *m_aviGroup = nullptr;
    QButtonGroup *m_jpegType = nullptr;
    QButtonGroup *m_aviType = nullptr;
    QCheckBox *m_auto = nullptr;
};

} // namespace tavlin
