// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QString>

#include <map>
#include <tuple>

class QMessageBox;
class QWidget;

// The boxes that tell the operator a camera could not record. A station left alone on a full
// disk fails every motion recording again: one box per camera and cause stays open, and the
// repeats only reach the event list. A box the operator closed no longer counts. GUI thread
// only.
class RecordWarningBoxes
{
public:
    // Opens a box on owner (not modal, returns at once) unless one for this camera, caption
    // and text is open. True when a box was opened.
    bool show(QWidget *owner, int cameraNum, const QString &caption, const QString &text);
    // The open boxes.
    int openCount() const;

private:
    std::map<std::tuple<int, QString, QString>, QPointer<QMessageBox>> m_open;
};
