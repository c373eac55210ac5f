// SPDX-License-Identifier: MIT
#include "CalendarForm.h"

#include "DateTimeCtrl.h"
#include "LangStrNS.h"
#include "TextFit.h"
#include "WindowDesign.h"

#include <QPushButton>

namespace
{
// Rectangles in twips, each keyed by an object name set in the constructor; the first entry gives
// the window's own fixed size.
constexpr DesignControl kDesign[] = {
    {"CalendarForm", {0, 0, 4590, 3810}},
    {"Calendar", {120, 120, 4335, 3135}},
    {"ClickCmd", {3600, 3480, 855, 255}},
};
} // namespace

CalendarForm::CalendarForm(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("CalendarForm"));
    setWindowTitle(QStringLiteral("Calendar"));
    setFixedSize(WindowDesign::sizeOf(this, kDesign));

    m_calendar = new DateTimeCtrl(this);
    m_calendar->setObjectName(QStringLiteral("Calendar"));
    // The control keeps its own fixed size; only its place comes from here.
    WindowDesign::place(m_calendar, kDesign);
    m_calendar->setLangStrFile(LangStrNS::langFile());
    m_calendar->layout();

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("ClickCmd"));
    WindowDesign::place(m_okButton, kDesign);
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &CalendarForm::confirm);
    // Runs after every child exists and has its text, so the window can grow around the widest
    // caption.
    TextFit::growToText(this);
}

void CalendarForm::showDefault(QObject *requester)
{
    // A QPointer, so a requester destroyed while the window is open reads back as null in
    // picked().
    m_requester = requester;
    show();
    raise();
    activateWindow();
}

void CalendarForm::confirm()
{
    // The value is emitted before hiding; the control keeps it, so the next showing starts from
    // the last value picked.
    emit picked(m_requester.data(), m_calendar->DateValue());
    hide();
}
