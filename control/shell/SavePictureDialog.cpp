// SPDX-License-Identifier: MIT
#include "SavePictureDialog.h"

#include <QFile>

namespace tavlin
{

int SavePictureDialog::Run(QWidget *parent, QByteArray picture,
                           const RecordDialog::SaveFileFn &saveFile)
{
    const QString name = saveFile ? saveFile(parent, RecordDialog::kJpegSave)
                                  : RecordDialog::StandardSaveFile(parent, RecordDialog::kJpegSave);
    if (name.isEmpty())
        return kCancelled;
    return Write(name, picture);
}

int SavePictureDialog::Write(const QString &fileName, const QByteArray &picture)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return kFailed;
    // Works on a copy because `picture` is const. Only the first FF E1 byte pair found anywhere in
    // the data is changed, its second byte becoming E7.
    QByteArray copy = picture;
    const qsizetype app1 = copy.indexOf(QByteArrayLiteral("\xFF\xE1"));
    if (app1 >= 0)
        copy[app1 + 1] = char(0xE7);
    // A short write or a failed flush gives kFailed. Errors that surface at close are caught by
    // checking error() afterwards.
    if (file.write(copy) != copy.size() || !file.flush())
        return kFailed;
    file.close();
    return file.error() == QFileDevice::NoError ? kWritten : kFailed;
}

} // namespace tavlin
