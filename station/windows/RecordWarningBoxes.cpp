// SPDX-License-Identifier: MIT
#include "RecordWarningBoxes.h"

#include "LangIds.h"
#include "LangStrNS.h"

#include <QMessageBox>

namespace
{
const QString kTitle = QStringLiteral("Orvalis");
}

bool RecordWarningBoxes::show(QWidget *owner, int cameraNum, const QString &caption,
                              const QString &text)
{
    // A closed box deletes itself, which nulls its QPointer; those entries are dropped here so the
    // map keeps only live boxes.
    std::erase_if(m_open, [](const auto &entry) { return entry.second.isNull(); });
    // A new camera, caption and text gets an empty pointer, so this entry always ends up holding
    // the latest box for that cause.
    QPointer<QMessageBox> &box = m_open[{cameraNum, caption, text}];
    // Only a box still showing blocks a repeat; a hidden one is replaced by a new box.
    if (!box.isNull() && box->isVisible())
        return false;
    box = new QMessageBox(QMessageBox::Warning, kTitle,
                          LangStrNS::getString(LangText::kCamera) + QLatin1Char(' ') +
                              QString::number(cameraNum) + QStringLiteral(": ") + caption +
                              QStringLiteral("\n\n") + text,
                          QMessageBox::Ok, owner);
    box->setObjectName(QStringLiteral("recordWarning"));
    // Deletion on close is what lets the next call drop the entry.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    // Seen, but the keys stay where the operator types (a login, a password).
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->show();
    return true;
}

int RecordWarningBoxes::openCount() const
{
    int count = 0;
    // Boxes that still exist but are hidden are not counted.
    for (const auto &[cause, box] : m_open) {
        if (!box.isNull() && box->isVisible())
            ++count;
    }
    return count;
}
