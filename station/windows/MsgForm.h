// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QLabel;

// The borderless strip that tells the operator to wait while the station is busy (applying the
// configuration, closing). Created on first use, hidden between uses.
class MsgForm : public QWidget
{
    Q_OBJECT
public:
    // Shows the strip with message messageNumber of the language file, without waiting.
    static void showMessage(qint16 messageNumber);
    static void hideMessage();
    static MsgForm *instance(); // nullptr before the first use
    static void closeWindow();

    QString text() const;

private:
    MsgForm();

    QLabel *m_label;
};
