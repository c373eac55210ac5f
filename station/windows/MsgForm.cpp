// SPDX-License-Identifier: MIT
#include "MsgForm.h"

#include "LangStrNS.h"
#include "StationContext.h"
#include "WindowDesign.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

namespace
{
// A strip in the middle of the screen; its one label fills it.
constexpr DesignControl kDesign[] = {{"MsgForm", {4680, 5490, 6000, 405}}};

// The window of the current station; it goes with the station.
struct Window : StationContext::Part {
    static constexpr auto kSlot = StationContext::Slot::WaitingWindow;
    QPointer<MsgForm> form;
    ~Window() override { delete form.data(); }
};

QPointer<MsgForm> &theForm()
{
    return StationContext::currentPart<Window>().form;
}
} // namespace

MsgForm::MsgForm() : m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("MsgForm"));
    setWindowTitle(QStringLiteral("Message"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(192, 192, 255));
    setPalette(palette);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setAlignment(Qt::AlignCenter);
    WindowDesign::place(this, kDesign);
    m_label->setGeometry(rect());
}

void MsgForm::showMessage(qint16 messageNumber)
{
    if (theForm().isNull())
        theForm() = new MsgForm;
    MsgForm *form = theForm().data();
    form->m_label->setText(LangStrNS::getMessage(messageNumber));
    form->show();
    form->raise();
    // The strip is shown while the caller goes on working: let it paint first.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void MsgForm::hideMessage()
{
    if (MsgForm *form = theForm().data())
        form->hide();
}

MsgForm *MsgForm::instance()
{
    return theForm().data();
}

void MsgForm::closeWindow()
{
    if (MsgForm *form = theForm().data())
        form->close();
}

QString MsgForm::text() const
{
    return m_label->text();
}
