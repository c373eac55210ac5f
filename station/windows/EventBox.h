// SPDX-License-Identifier: MIT
#pragma once

#include <QComboBox>
#include <QDateTime>

// The main window's drop-down list of recent events: newest on top and selected, at most
// maxLines lines (the oldest go), hidden until the first event.
class EventBox : public QComboBox
{
    Q_OBJECT
public:
    explicit EventBox(QWidget *parent = nullptr);

    // Adds "<date time>: <description>" on top. A limit lowered while the station runs trims the
    // list down to it at the next event, rather than letting it grow past the limit for good.
    void addEvent(const QDateTime &when, const QString &description, int maxLines);
};
