// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QtGlobal>

class QWidget;

// The station's message boxes: title "Orvalis", the text of a message from the language file
// (or a text made from one).
namespace StationMessage
{

// Error icon and an OK button.
void showError(QWidget *parent, qint16 messageNumber);
void showError(QWidget *parent, const QString &text);
// A plain box with an OK button.
void showInfo(QWidget *parent, qint16 messageNumber);
void showInfo(QWidget *parent, const QString &text);

} // namespace StationMessage
