// SPDX-License-Identifier: MIT
#include "StationDialogs.h"

#include "LangStrNS.h"
#include "StationMessage.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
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
    QString askText(QWidget *parent, const QString &prompt, const QString &title, bool hidden,
                    bool *canceled) override
    {
        bool ok = false;
        const QString text =
            QInputDialog::getText(parent, title, prompt,
                                  hidden ? QLineEdit::Password : QLineEdit::Normal, QString(), &ok);
        if (canceled != nullptr) {
            *canceled = !ok;
        }
        return ok ? text : QString();
    }
    void showWaiting(QWidget *parent, qint16 messageNumber) override
    {
        if (!m_waiting) {
            m_waiting = std::make_unique<QLabel>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
            m_waiting->setAlignment(Qt::AlignCenter);
            m_waiting->setStyleSheet(QStringLiteral("background: #C0C0FF; padding: 8px;"));
        }
        m_waiting->setText(LangStrNS::getMessage(messageNumber));
        m_waiting->adjustSize();
        if (parent != nullptr) {
            m_waiting->move(parent->geometry().center() - m_waiting->rect().center());
        }
        m_waiting->show();
        m_waiting->repaint();
    }
    void hideWaiting() override
    {
        if (m_waiting) {
            m_waiting->hide();
        }
    }

private:
    std::unique_ptr<QLabel> m_waiting;
};

std::unique_ptr<StationDialogs> &current()
{
    static std::unique_ptr<StationDialogs> dialogs = std::make_unique<DesktopDialogs>();
    return dialogs;
}
} // namespace

StationDialogs &StationDialogs::instance()
{
    return *current();
}

void StationDialogs::setInstance(std::unique_ptr<StationDialogs> dialogs)
{
    current() = dialogs ? std::move(dialogs) : std::make_unique<DesktopDialogs>();
}
