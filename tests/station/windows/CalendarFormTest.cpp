// SPDX-License-Identifier: MIT
#include "CalendarForm.h"
#include "DateTimeCtrl.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{

// The default time 10:20:30 shows which fields each control edit keeps.
QDateTime at(int y, int m, int d, int h = 10, int mi = 20, int s = 30)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s));
}

TEST(DateTimeCtrl, day_buttons_follow_the_month)
{
    DateTimeCtrl ctrl;
    ctrl.setDateValue(at(2026, 8, 12));
    // August 2026 starts on Saturday, so buttons 0 to 5 show 26 to 31 July disabled and button 6
    // shows the 1st.
    EXPECT_EQ(ctrl.dayButton(0)->text(), "26");
    EXPECT_FALSE(ctrl.dayButton(0)->isEnabled());
    EXPECT_EQ(ctrl.dayButton(6)->text(), "1");
    EXPECT_TRUE(ctrl.dayButton(6)->isEnabled());

    // Button 6 is the 1st, so button 26 is the 21st.
    ctrl.dayButton(6 + 20)->click(); // 21 August
    EXPECT_EQ(ctrl.DateValue(), at(2026, 8, 21));
}

TEST(DateTimeCtrl, year_and_month_edits_redraw_the_calendar)
{
    DateTimeCtrl ctrl;
    ctrl.setDateValue(at(2004, 2, 29));
    const QString before = ctrl.specDate()->text();

    ctrl.incYearButton()->click();
    EXPECT_EQ(ctrl.DateValue(), at(2005, 3, 1));
    // The month list counts from 0, so index 2 is March.
    EXPECT_EQ(ctrl.monthList()->currentIndex(), 2);
    EXPECT_NE(ctrl.specDate()->text(), before);

    ctrl.setDateValue(at(2026, 3, 31));
    // Emitting activated directly stands for the user choosing index 3, April; 31 March moved to
    // April gives the 1st.
    ctrl.monthList()->activated(3);
    EXPECT_EQ(ctrl.DateValue(), at(2026, 4, 1));
}

TEST(DateTimeCtrl, sliders_update_the_time_fields_but_not_the_whole_value_text)
{
    DateTimeCtrl ctrl;
    ctrl.setDateValue(at(2026, 3, 1, 10, 20, 30));
    const QString spec = ctrl.specDate()->text();
    EXPECT_EQ(ctrl.hourField()->text(), "10"); // not the hour the control was made in
    EXPECT_EQ(ctrl.hourBar()->value(), 10);

    // Slider changes keep the date and the seconds, so the value becomes 07:45:30 on the same day.
    ctrl.hourBar()->setValue(7);
    ctrl.minuteBar()->setValue(45);
    EXPECT_EQ(ctrl.hourField()->text(), "7");
    EXPECT_EQ(ctrl.minuteField()->text(), "45");
    EXPECT_EQ(ctrl.DateValue(), at(2026, 3, 1, 7, 45, 30));
    EXPECT_EQ(ctrl.specDate()->text(), spec);

    ctrl.dayButton(1)->click(); // a date edit rewrites it
    EXPECT_NE(ctrl.specDate()->text(), spec);
}

TEST(CalendarForm, ok_hands_the_value_to_the_requester_and_hides)
{
    // The form reports each choice through picked, together with the object that asked for it.
    CalendarForm form;
    QObject startButton;
    QObject endButton;
    std::vector<std::pair<QObject *, QDateTime>> picks;
    QObject::connect(&form, &CalendarForm::picked, &form,
                     [&picks](QObject *requester, const QDateTime &value) {
                         picks.emplace_back(requester, value);
                     });

    // The end button asks first, so the first pick must name it.
    form.showDefault(&endButton);
    form.calendar()->setDateValue(at(2026, 5, 6));
    form.okButton()->click();
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].first, &endButton);
    EXPECT_EQ(picks[0].second, at(2026, 5, 6));
    EXPECT_FALSE(form.isVisible());

    // The next showing starts from the value picked last, whoever asks.
    form.showDefault(&startButton);
    // The start button sees the end button's choice, since the form keeps the last value picked.
    EXPECT_EQ(form.calendar()->DateValue(), at(2026, 5, 6));
    form.okButton()->click();
    ASSERT_EQ(picks.size(), 2u);
    EXPECT_EQ(picks[1].first, &startButton);
}

} // namespace
