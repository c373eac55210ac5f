// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// What the operator must see: a message box titled with the application title. The station's
// non-window code reports through this, so it needs no widgets; the windows install the one
// that shows boxes. GUI thread only.
class OperatorNotice
{
public:
    OperatorNotice() = default;
    virtual ~OperatorNotice() = default;
    OperatorNotice(const OperatorNotice &) = delete;
    OperatorNotice &operator=(const OperatorNotice &) = delete;

    // An error icon and an OK button; returns when the operator has closed it.
    virtual void showError(const QString &text) = 0;
    // A plain box with an OK button; returns when the operator has closed it.
    virtual void showInfo(const QString &text) = 0;

    // The notice the station shows through; null (the default) only logs the texts. The caller
    // keeps ownership and uninstalls it (null) before destroying it.
    static void install(OperatorNotice *notice);
    static OperatorNotice *installed();

    // The text of a language-file message, through the installed notice.
    static void error(qint16 messageNumber);
    static void info(qint16 messageNumber);
    static void error(const QString &text);
    static void info(const QString &text);
};
