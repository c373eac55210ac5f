// SPDX-License-Identifier: MIT
#include "AboutBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace tavlin
{

std::unique_ptr<QMessageBox> AboutBox::Create(QWidget *owner)
{
    auto box = std::make_unique<QMessageBox>(owner);
    box->setWindowTitle(QStringLiteral("About Vistrel"));
    box->setIcon(QMessageBox::Information);
    box->setText(QStringLiteral("Vistrel Class, version 1.0"));
    box->setStandardButtons(QMessageBox::Ok);
    box->setWindowModality(Qt::ApplicationModal);
    return box;
}

void AboutBox::Show(QWidget *fallback)
{
    QWidget *owner = QApplication::activeWindow();
    // Watched, not owned: the box goes away with its owner if the host destroys that window
    // while the box is up.
    const QPointer<QMessageBox> box = Create(owner != nullptr ? owner : fallback).release();
    box->exec();
    delete box.data();
}

} // namespace tavlin
