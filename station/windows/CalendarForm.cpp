// SPDX-License-Identifier: MIT
#include "CalendarForm.h"

#include "DateTimeCtrl.h"
#include "LangStrNS.h"
#include "TextFit.h"
#include "TwipRect.h"

#include <QPushButton>

namespace
{
constexpr QSize kSizeTwips(4590, 3810);
constexpr TwipRect kCalendar{120, 120, 4335, 3135};
constexpr TwipRect kClickCmd{3600, 3480, 855, 255};
} // namespace

CalendarForm::CalendarForm(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("CalendarForm"));
    setWindowTitle(QStringLiteral("Calendar"));
    setFixedSize(TwipRect::sizeToPixels(kSizeTwips.width(), kSizeTwips.height()));

    m_calendar = new DateTimeCtrl(this);
    m_calendar->setObjectName(QStringLiteral("Calendar"));
    m_calendar->move(kCalendar.toPixels().topLeft());
    m_calendar->setLangStrFile(LangStrNS::langFile());
    m_calendar->layout();

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("ClickCmd"));
    m_okButton->setGeometry(kClickCmd.toPixels());
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &CalendarForm::confirm);
    TextFit::growToText(this);
}

void CalendarForm::showDefault(QObject *requester)
{
    m_requester = requester;
    show();
    raise();
    activateWindow();
}

void CalendarForm::confirm()
{
    emit picked(m_requester.data(), m_calendar->DateValue());
    hide();
}
