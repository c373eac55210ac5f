// SPDX-License-Identifier: MIT
#include "DateTimeCtrl.h"

#include "CalendarDates.h"
#include "GeneralDate.h"
#include "IniFile.h"
#include "LangIds.h"
#include "LangStrNS.h"
#include "WindowDesign.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

namespace
{
// The control and its parts. The weekday heads and day buttons are a grid whose first cell is
// listed: the others follow it at its own width and height.
constexpr DesignControl kDesign[] = {
    {"DateTimeCtrl", {0, 0, 4455, 3090}}, {"SpecDate", {0, 0, 1575, 285}},
    {"YearFld", {1800, 0, 615, 285}},     {"IncYearBtn", {2460, 0, 240, 240}},
    {"DecYearBtn", {2730, 0, 240, 240}},  {"MonthList", {3210, 0, 1095, 315}},
    {"WDayBtns0", {0, 360, 615, 255}},    {"MDayBtns0", {0, 600, 615, 255}},
    {"HourLbl", {120, 2430, 495, 255}},   {"HourFld", {600, 2400, 600, 285}},
    {"HourBar", {1320, 2400, 3000, 255}}, {"MinLbl", {120, 2745, 495, 255}},
    {"MinFld", {600, 2685, 615, 285}},    {"MinBar", {1320, 2700, 3000, 255}},
};

// Looks up a part's design rectangle in kDesign by key; an unknown key gives a default-constructed
// TwipRect instead of failing.
TwipRect designed(QStringView key)
{
    return WindowDesign::rectOf<DesignControl>(kDesign, key).value_or(TwipRect{});
}

// Short texts of the language file.

TwipRect shifted(const TwipRect &first, int columns, int rows)
{
    // Steps from the grid's first cell by whole cells: MDayBtns0 {0, 600, 615, 255} at column 2,
    // row 1 gives {1230, 855, 615, 255}.
    return {first.left + columns * first.width, first.top + rows * first.height, first.width,
            first.height};
}

// An empty text is taken as a missing language-file entry, so the locale's name is shown instead.
QString lookedUp(const QString &text, const QString &fallback)
{
    return text.isEmpty() ? fallback : text;
}
} // namespace

// The value starts at the current time. The parts are built in design order, and the closing
// layout() writes the captions and shows the value, so the placeholder year text is replaced
// before the control is seen.
DateTimeCtrl::DateTimeCtrl(QWidget *parent) : QWidget(parent), m_value(CalendarDates::now())
{
    const TwipRect size = designed(u"DateTimeCtrl");
    setFixedSize(TwipRect::sizeToPixels(size.width, size.height));

    m_specDate = new QLineEdit(this);
    m_specDate->setObjectName(QStringLiteral("SpecDate"));
    m_specDate->setReadOnly(true);
    WindowDesign::place(m_specDate, kDesign);

    m_yearFld = new QLineEdit(QStringLiteral("2005"), this);
    m_yearFld->setObjectName(QStringLiteral("YearFld"));
    WindowDesign::place(m_yearFld, kDesign);

    m_incYearBtn = new QPushButton(QStringLiteral("+"), this);
    m_incYearBtn->setObjectName(QStringLiteral("IncYearBtn"));
    WindowDesign::place(m_incYearBtn, kDesign);
    // The year buttons, like the month list and the day buttons, go through applyDateEdit, which
    // redraws only the calendar part.
    connect(m_incYearBtn, &QPushButton::clicked, this,
            [this] { applyDateEdit(CalendarDates::withYearAdded(m_value, 1)); });

    m_decYearBtn = new QPushButton(QStringLiteral("-"), this);
    m_decYearBtn->setObjectName(QStringLiteral("DecYearBtn"));
    WindowDesign::place(m_decYearBtn, kDesign);
    connect(m_decYearBtn, &QPushButton::clicked, this,
            [this] { applyDateEdit(CalendarDates::withYearAdded(m_value, -1)); });

    m_monthList = new QComboBox(this);
    m_monthList->setObjectName(QStringLiteral("MonthList"));
    WindowDesign::place(m_monthList, kDesign);
    // activated fires only on the operator's choice, not on setCurrentIndex; row 0 is January,
    // hence index + 1.
    connect(m_monthList, &QComboBox::activated, this,
            [this](int index) { applyDateEdit(CalendarDates::withMonth(m_value, index + 1)); });

    for (int column = 0; column < CalendarDates::kColumns; ++column) {
        auto *head = new QLabel(this);
        head->setObjectName(QStringLiteral("WDayBtns%1").arg(column));
        head->setAlignment(Qt::AlignCenter);
        head->setFrameShape(QFrame::Panel);
        head->setFrameShadow(QFrame::Raised);
        head->setGeometry(shifted(designed(u"WDayBtns0"), column, 0).toPixels());
        m_weekdayHeads.push_back(head);
    }
    createDayButtons();

    m_hourLbl = new QLabel(QStringLiteral("Hour"), this);
    m_hourLbl->setObjectName(QStringLiteral("HourLbl"));
    WindowDesign::place(m_hourLbl, kDesign);
    m_hourFld = new QLineEdit(this);
    m_hourFld->setObjectName(QStringLiteral("HourFld"));
    m_hourFld->setReadOnly(true);
    WindowDesign::place(m_hourFld, kDesign);
    m_hourBar = new QScrollBar(Qt::Horizontal, this);
    m_hourBar->setObjectName(QStringLiteral("HourBar"));
    m_hourBar->setRange(0, 23);
    WindowDesign::place(m_hourBar, kDesign);
    // valueChanged also fires while the thumb is dragged.
    connect(m_hourBar, &QScrollBar::valueChanged, this, [this](int hour) {
        // A drag writes straight into the value and refreshes only the time part; showTime blocks
        // the bars' signals, so its setValue does not come back here.
        m_value = CalendarDates::withHour(m_value, hour);
        showTime();
    });

    m_minLbl = new QLabel(QStringLiteral("Min"), this);
    m_minLbl->setObjectName(QStringLiteral("MinLbl"));
    WindowDesign::place(m_minLbl, kDesign);
    m_minFld = new QLineEdit(this);
    m_minFld->setObjectName(QStringLiteral("MinFld"));
    m_minFld->setReadOnly(true);
    WindowDesign::place(m_minFld, kDesign);
    m_minBar = new QScrollBar(Qt::Horizontal, this);
    m_minBar->setObjectName(QStringLiteral("MinBar"));
    m_minBar->setRange(0, 59);
    WindowDesign::place(m_minBar, kDesign);
    connect(m_minBar, &QScrollBar::valueChanged, this, [this](int minute) {
        m_value = CalendarDates::withMinute(m_value, minute);
        showTime();
    });

    layout();
}

void DateTimeCtrl::createDayButtons()
{
    for (int row = 0; row < CalendarDates::kRows; ++row) {
        for (int column = 0; column < CalendarDates::kColumns; ++column) {
            auto *button = new QPushButton(this);
            // Buttons are numbered row by row, so row r, column c is MDayBtns(c + kColumns * r),
            // the same index dayButton takes.
            button->setObjectName(
                QStringLiteral("MDayBtns%1").arg(column + CalendarDates::kColumns * row));
            button->setGeometry(shifted(designed(u"MDayBtns0"), column, row).toPixels());
            // White background for all days; a disabled day, one of a neighbouring month, is drawn
            // gray.
            button->setStyleSheet(QStringLiteral("QPushButton { background: white; }"
                                                 "QPushButton:disabled { color: gray; }"));
            // Only the shown month's days are enabled, so the caption is always a day of it.
            connect(button, &QPushButton::clicked, this, [this, button] {
                applyDateEdit(CalendarDates::withDay(m_value, button->text().toInt()));
            });
            m_dayButtons.push_back(button);
        }
    }
}

QPushButton *DateTimeCtrl::dayButton(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_dayButtons.size())) {
        return nullptr;
    }
    return m_dayButtons[static_cast<std::size_t>(index)];
}

void DateTimeCtrl::setDateValue(const QDateTime &value)
{
    // An invalid value is ignored and the control keeps its old value and display.
    if (!value.isValid()) {
        return;
    }
    m_value = value;
    showDate();
    // The hour and minute fields and bars show the new value too: left at the old time, they
    // would show one time and hand back another, and a bar already at an hour the operator
    // picks would not move, so the pick would be lost.
    showTime();
}

void DateTimeCtrl::setLangStrFile(const QString &path)
{
    m_langStrFile = path;
}

QString DateTimeCtrl::shortText(qint16 number) const
{
    // Empty or the station's own file goes through LangStrNS; any other file is loaded again on
    // every call and read from section Default under the number with S appended, e.g. 42 reads key
    // 42S, with an empty default that lookedUp then replaces.
    if (m_langStrFile.isEmpty() || m_langStrFile == LangStrNS::langFile()) {
        return LangStrNS::getString(number);
    }
    IniFile file;
    file.loadFile(m_langStrFile);
    return file.text(QStringLiteral("Default"), QStringLiteral("%1S").arg(number), QString(), 128);
}

void DateTimeCtrl::layout()
{
    const QLocale locale = QLocale::system();
    for (int column = 0; column < CalendarDates::kColumns; ++column) {
        // Qt numbers the days Monday = 1 .. Sunday = 7; the grid starts on Sunday.
        const int qtDay = column == 0 ? 7 : column;
        // Column 0 reads LangText::kSunday and column c reads kSunday + c, so the language file's
        // weekday texts must be consecutive, Sunday first.
        m_weekdayHeads[static_cast<std::size_t>(column)]->setText(
            lookedUp(shortText(static_cast<qint16>(LangText::kSunday + column)),
                     locale.dayName(qtDay, QLocale::ShortFormat)));
    }
    {
        // The list's signals stay blocked while it is cleared and refilled, so the rebuild does
        // not count as a month change; showDate then reselects the value's month.
        const QSignalBlocker blocker(m_monthList);
        m_monthList->clear();
        for (int month = 1; month <= 12; ++month) {
            m_monthList->addItem(
                lookedUp(shortText(static_cast<qint16>(LangText::kJanuary + month - 1)),
                         locale.standaloneMonthName(month)));
        }
    }
    showDate();
    showTime();
}

void DateTimeCtrl::showDate()
{
    const QDate date = m_value.date();
    // The loop fills as many buttons as monthCells returns, so it must never return more than
    // kRows x kColumns cells; each cell's enabled flag decides whether its day can be clicked.
    const auto cells = CalendarDates::monthCells(date.year(), date.month());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        m_dayButtons[i]->setText(QString::number(cells[i].day));
        m_dayButtons[i]->setEnabled(cells[i].enabled);
    }
    m_yearFld->setText(QString::number(date.year()));
    // The index is set only when it differs, and with the list's signals blocked, so showing the
    // date never reads as the operator picking a month.
    if (m_monthList->currentIndex() != date.month() - 1) {
        const QSignalBlocker blocker(m_monthList);
        m_monthList->setCurrentIndex(date.month() - 1);
    }
    m_specDate->setText(GeneralDate::toText(m_value));
}

void DateTimeCtrl::showTime()
{
    const QTime time = m_value.time();
    m_hourFld->setText(QString::number(time.hour()));
    m_minFld->setText(QString::number(time.minute()));
    // Without these blockers setValue would fire valueChanged, whose handlers rewrite the value
    // and call showTime again.
    const QSignalBlocker hourBlocker(m_hourBar);
    const QSignalBlocker minuteBlocker(m_minBar);
    m_hourBar->setValue(time.hour());
    m_minBar->setValue(time.minute());
}

void DateTimeCtrl::applyDateEdit(const QDateTime &value)
{
    // Only the calendar part is redrawn; the hour and minute fields and bars keep showing what
    // they showed.
    m_value = value;
    showDate();
}
