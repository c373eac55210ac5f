// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <memory>

class QWidget;

// The questions the station's windows ask the operator: message boxes, the folder chooser,
// the file dialogs and the one-line input. Windows ask through StationDialogs::instance(), so a
// test can answer in place of a person.
class StationDialogs
{
public:
    virtual ~StationDialogs() = default;

    // A message of the language file in an error box, a plain box, or a Yes/No box.
    virtual void showError(QWidget *parent, qint16 messageNumber) = 0;
    virtual void showInfo(QWidget *parent, qint16 messageNumber) = 0;
    virtual bool askYesNo(QWidget *parent, qint16 messageNumber) = 0;
    // A plain box with a text of its own (several messages joined).
    virtual void showText(QWidget *parent, const QString &text) = 0;

    // "" when cancelled.
    virtual QString chooseFolder(QWidget *parent, const QString &title,
                                 const QString &startFolder) = 0;
    virtual QString openFileName(QWidget *parent, const QString &startFolder,
                                 const QString &filter) = 0;
    virtual QString saveFileName(QWidget *parent, const QString &proposedPath,
                                 const QString &filter) = 0;

    // One line of text; *canceled tells a closed window from an empty answer.
    virtual QString askText(QWidget *parent, const QString &prompt, const QString &title,
                            bool hidden, bool *canceled) = 0;

    // The one-line waiting message while the station is busy (a message of the language file),
    // shown modeless until hideWaiting.
    virtual void showWaiting(QWidget *parent, qint16 messageNumber) = 0;
    virtual void hideWaiting() = 0;

    // The current station's dialogs (StationContext).
    static StationDialogs &instance();
    // Tests: replaces the station's dialogs; null restores the real ones.
    static void setInstance(std::unique_ptr<StationDialogs> dialogs);
};
