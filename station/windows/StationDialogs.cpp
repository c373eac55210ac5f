// SPDX-License-Identifier: MIT
#include "StationDialogs.h"

#include "InputForm.h"
#include "LangStrNS.h"
#include "MsgForm.h"
#include "StationContext.h"
#include "StationMessage.h"

#include <QFileDialog>
#include <QMessageBox>

namespace
{
const QString kTitle = QStringLiteral("Orvalis");

class DesktopDialogs : public StationDialogs
{
public:
    void showError(QWidget *parent, qint16 messageNumber) override
    {
        StationMessage::showError(parent, messageNumber);
    }
    void showInfo(QWidget *parent, qint16 messageNumber) override
    {
        StationMessage::showInfo(parent, messageNumber);
    }
    // Only a Yes press gives true; any other result, such as closing the box, counts as No.
    bool askYesNo(QWidget *parent, qint16 messageNumber) override
    {
        return QMessageBox::question(parent, kTitle, LangStrNS::getMessage(messageNumber),
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }
    void showText(QWidget *parent, const QString &text) override
    {
        QMessageBox box(QMessageBox::NoIcon, kTitle, text, QMessageBox::Ok, parent);
        box.exec();
    }
    QString chooseFolder(QWidget *parent, const QString &title, const QString &startFolder) override
    {
        return QFileDialog::getExistingDirectory(parent, title, startFolder);
    }
    QString openFileName(QWidget *parent, const QString &startFolder,
                         const QString &filter) override
    {
        return QFileDialog::getOpenFileName(parent, QString(), startFolder, filter);
    }
    QString saveFileName(QWidget *parent, const QString &proposedPath,
                         const QString &filter) override
    {
        return QFileDialog::getSaveFileName(parent, QString(), proposedPath, filter);
    }
    // The parent is not used: InputForm shows its own window, starting with an empty text. A null
    // canceled pointer is allowed for a caller that does not need to tell a cancel from an empty
    // answer.
    QString askText(QWidget * /*parent*/, const QString &prompt, const QString &title, bool hidden,
                    bool *canceled) override
    {
        const InputForm::Answer answer = InputForm::showForm(prompt, title, QString(), hidden);
        if (canceled != nullptr) {
            *canceled = answer.Canceled;
        }
        return answer.text;
    }
    // The parent is not used: MsgForm keeps the single waiting message, which hideWaiting removes
    // again.
    void showWaiting(QWidget * /*parent*/, qint16 messageNumber) override
    {
        MsgForm::showMessage(messageNumber);
    }
    void hideWaiting() override { MsgForm::hideMessage(); }
};

// The dialogs live as a part of the StationContext, so each station keeps its own; a new part
// starts with the desktop dialogs.
struct Dialogs : StationContext::Part {
    static constexpr auto kSlot = StationContext::Slot::Dialogs;
    std::unique_ptr<StationDialogs> dialogs = std::make_unique<DesktopDialogs>();
};

// A reference to the slot itself, so that setInstance can replace the dialogs in place and
// instance() sees the change at once.
std::unique_ptr<StationDialogs> &current()
{
    return StationContext::currentPart<Dialogs>().dialogs;
}
} // namespace

StationDialogs &StationDialogs::instance()
{
    return *current();
}

void StationDialogs::setInstance(std::unique_ptr<StationDialogs> dialogs)
{
    // A null argument brings back a fresh DesktopDialogs, so the slot is never left empty and
    // instance() can dereference it without a check.
    current() = dialogs ? std::move(dialogs) : std::make_unique<DesktopDialogs>();
}
