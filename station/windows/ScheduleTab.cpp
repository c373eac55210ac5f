// SPDX-License-Identifier: MIT
#include "ScheduleTab.h"

#include "Camera.h"
#include "LangIds.h"
#include "LangStrNS.h"
#include "Schedule.h"
#include "ScheduleDAO.h"
#include "ScheduleFields.h"
#include "ScheduleItem.h"
#include "ScheduleItemNS.h"
#include "ScheduleItemText.h"
#include "StationDialogs.h"
#include "TabFieldRows.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace
{
using TabFieldRows::place;

// Rectangles keyed by object name. Each widget below gets its object name before place() is called
// with this table.
constexpr DesignControl kDesign[] = {
    {"schLbl2", {240, 465, 855, 240}},     {"schTxt2", {1320, 420, 615, 285}},
    {"schLbl1", {3240, 465, 1095, 240}},   {"schTxt1", {4320, 420, 615, 285}},
    {"schLbl4", {240, 825, 1095, 240}},    {"schTxt4", {1320, 780, 615, 285}},
    {"schLbl3", {3240, 825, 1095, 240}},   {"schTxt3", {4320, 780, 615, 285}},
    {"schLbl6", {3240, 1185, 1095, 240}},  {"schTxt5", {4320, 1140, 615, 285}},
    {"schLbl5", {240, 1185, 855, 240}},    {"schCombo1", {1320, 1140, 1575, 315}},
    {"schLbl7", {240, 1500, 975, 255}},    {"schBtn1", {3240, 1620, 1095, 240}},
    {"schBtn2", {4440, 1620, 1095, 240}},  {"schFrame1", {120, 1860, 5895, 3975}},
    {"schList1", {240, 2160, 4455, 3570}}, {"schBtn3", {4800, 2160, 1095, 240}},
};

} // namespace

ScheduleTab::ScheduleTab(QWidget *parent) : QWidget(parent)
{
    using Tab = ScheduleTab;
    // Each row names an edit and its label, gives the caption number and a number (2 or 8), and
    // names the member that receives the edit.
    static constexpr BoundFieldRow<Tab> kFields[] = {
        {{"schTxt2", "schLbl2", LangText::kHour, 2}, &Tab::m_hour},
        {{"schTxt1", "schLbl1", LangText::kMinute, 2}, &Tab::m_minute},
        {{"schTxt4", "schLbl4", LangText::kMonth, 2}, &Tab::m_month},
        {{"schTxt3", "schLbl3", LangText::kDay, 2}, &Tab::m_day},
        {{"schTxt5", "schLbl6", LangText::kDuration, 8}, &Tab::m_duration},
    };
    // This must come before any use of m_hour..m_duration, which are reached through the member
    // pointers in kFields; the next line already dereferences m_duration.
    TabFieldRows::add<Tab>(this, kFields, kDesign, m_captions);
    m_duration->setText(QStringLiteral("10"));

    auto *weekdayLabel = new QLabel(this);
    weekdayLabel->setObjectName(QStringLiteral("schLbl5"));
    place(weekdayLabel, kDesign);
    m_captions.emplace_back(weekdayLabel, LangText::kWeekDay);
    m_weekday = new QComboBox(this);
    m_weekday->setObjectName(QStringLiteral("schCombo1"));
    place(m_weekday, kDesign);

    auto *hint = new QLabel(this);
    hint->setObjectName(QStringLiteral("schLbl7"));
    place(hint, kDesign);
    hint->setStyleSheet(QStringLiteral("color: blue; font: 9pt \"Arial\";"));
    // The hint starts hidden, but its caption is still registered, so applyCaptions keeps its text
    // in the current language.
    hint->hide();
    m_captions.emplace_back(hint, LangText::kStarForAll);

    // Each button is named, placed and registered for its caption before it is returned to be
    // connected.
    const auto makeButton = [this](const char *name, qint16 text) {
        auto *b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        place(b, kDesign);
        m_captions.emplace_back(b, text);
        return b;
    };
    auto *frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("schFrame1"));
    place(frame, kDesign);
    m_captions.emplace_back(frame, LangText::kScheduleItems);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("schList1"));
    place(m_list, kDesign);
    connect(makeButton("schBtn1", LangText::kAdd), &QPushButton::clicked, this,
            &ScheduleTab::addItem);
    connect(makeButton("schBtn2", LangText::kModify), &QPushButton::clicked, this,
            &ScheduleTab::modifyItem);
    connect(makeButton("schBtn3", LangText::kRemove), &QPushButton::clicked, this,
            &ScheduleTab::removeItem);
    // Clicking a line loads the item at the same row. List rows follow the schedule's items in
    // order, and the methods below keep that order.
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { loadLine(m_list->row(item)); });
    applyCaptions();
}

void ScheduleTab::applyCaptions()
{
    // qobject_cast picks the setter for each widget. A widget of another type would get no text,
    // which is why the weekday combo box is filled separately below.
    for (const auto &[widget, number] : m_captions) {
        const QString text = LangStrNS::getString(number);
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            label->setText(text);
        } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
            button->setText(text);
        } else if (auto *frame = qobject_cast<QGroupBox *>(widget)) {
            frame->setTitle(text);
        }
    }
    // The weekday list is rebuilt in the current language. Its index is saved before clear() and
    // put back afterwards, so a chosen weekday survives a change of language; -1 stays unchosen
    // and shows the placeholder.
    const int keep = m_weekday->currentIndex();
    m_weekday->clear();
    m_weekday->addItem(LangStrNS::getString(LangText::kEveryDay));
    // Entries 1..7 are Sunday..Saturday and entry 0 is every day, the same numbering as
    // ScheduleFields::weekdayIndex.
    for (int day = 1; day <= 7; ++day) {
        m_weekday->addItem(ScheduleItemText::weekdayName(day, false));
    }
    m_weekday->setPlaceholderText(LangStrNS::getString(LangText::kSelect));
    m_weekday->setCurrentIndex(keep);
}

QLineEdit *ScheduleTab::field(const QString &name) const
{
    return findChild<QLineEdit *>(name);
}

QPushButton *ScheduleTab::button(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

void ScheduleTab::setCamera(Camera *camera)
{
    m_camera = camera;
}

void ScheduleTab::refreshScheduleList()
{
    // The selected row is restored only if it still exists. For example, row 5 after the list
    // shrinks to 3 lines leaves no line selected.
    const int keep = m_list->currentRow();
    m_list->clear();
    if (m_camera == nullptr || m_camera->getSchedule() == nullptr) {
        return;
    }
    for (const Schedule::ItemPtr &item : m_camera->getSchedule()->getItems()) {
        m_list->addItem(ScheduleItemText::getScheduleItemText(*item));
    }
    if (keep >= 0 && keep < m_list->count()) {
        m_list->setCurrentRow(keep);
    }
}

ScheduleFields ScheduleTab::fields() const
{
    ScheduleFields f;
    f.hour = m_hour->text();
    f.minute = m_minute->text();
    f.month = m_month->text();
    f.day = m_day->text();
    f.duration = m_duration->text();
    // This is -1 when no weekday is chosen; applyTo then stores -1 and keeps the typed day.
    f.weekdayIndex = m_weekday->currentIndex();
    return f;
}

void ScheduleTab::showFields(const ScheduleFields &f)
{
    m_hour->setText(f.hour);
    m_minute->setText(f.minute);
    m_month->setText(f.month);
    m_day->setText(f.day);
    m_duration->setText(f.duration);
    m_weekday->setCurrentIndex(f.weekdayIndex);
}

// On success the possibly changed day field ("*" once a weekday is chosen) is copied back, so the
// edit shows what was stored.
bool ScheduleTab::applyScheduleItem(ScheduleItem &item)
{
    ScheduleFields f = fields();
    const qint16 message = f.applyTo(item);
    if (message != 0) {
        StationDialogs::instance().showInfo(this, message);
        return false;
    }
    m_day->setText(f.day);
    return true;
}

bool ScheduleTab::needsCamera()
{
    // True means the caller must stop; the message has already been shown.
    if (m_camera == nullptr || m_camera->getSchedule() == nullptr) {
        StationDialogs::instance().showInfo(this, LangMessage::kSelectCameraFirst);
        return true;
    }
    return false;
}

void ScheduleTab::addItem()
{
    if (needsCamera()) {
        return;
    }
    // The stored list keeps the first items only: one more would run until the next start and
    // then be gone without a word.
    if (m_camera->getSchedule()->getItems().size() >= std::size_t(ScheduleDAO::maxItems())) {
        StationDialogs::instance().showInfo(this, LangMessage::kScheduleFull);
        return;
    }
    // The fields are checked before createItem is called, so input that makes no item never
    // reaches it.
    const qint16 message = fields().check();
    if (message != 0) {
        StationDialogs::instance().showInfo(this, message);
        return;
    }
    // A null item adds no line. applyScheduleItem checks again and writes the fields, and the line
    // is added only when it succeeds.
    const std::shared_ptr<ScheduleItem> item = ScheduleItemNS::createItem(m_camera->getSchedule());
    if (item && applyScheduleItem(*item)) {
        m_list->addItem(ScheduleItemText::getScheduleItemText(*item));
    }
}

void ScheduleTab::modifyItem()
{
    if (needsCamera() || m_list->count() == 0) {
        return;
    }
    const int row = m_list->currentRow();
    if (row < 0) {
        StationDialogs::instance().showInfo(this, LangMessage::kSelectItemFirst);
        return;
    }
    // Modify insists on a weekday entry (index 0, every day, counts), while add accepts none.
    if (m_weekday->currentIndex() < 0) {
        StationDialogs::instance().showInfo(this, LangMessage::kChooseWeekDay);
        return;
    }
    const auto &items = m_camera->getSchedule()->getItems();
    // A selected row past the schedule's items changes nothing.
    if (row >= static_cast<int>(items.size())) {
        return;
    }
    ScheduleItem &item = *items[static_cast<std::size_t>(row)];
    if (applyScheduleItem(item)) {
        m_list->item(row)->setText(ScheduleItemText::getScheduleItemText(item));
    }
}

void ScheduleTab::removeItem()
{
    if (needsCamera() || m_list->count() == 0) {
        return;
    }
    const int row = m_list->currentRow();
    if (row < 0) {
        StationDialogs::instance().showInfo(this, LangMessage::kSelectItemFirst);
        return;
    }
    // rmvItem is given the list row plus one, so row 0 removes item 1.
    m_camera->getSchedule()->rmvItem(row + 1);
    // takeItem hands the line over to the caller, so it is deleted here.
    delete m_list->takeItem(row);
}

void ScheduleTab::loadLine(int row)
{
    if (m_camera == nullptr || m_camera->getSchedule() == nullptr) {
        return;
    }
    const auto &items = m_camera->getSchedule()->getItems();
    // A row outside the schedule's items leaves the fields as they are.
    if (row >= 0 && row < static_cast<int>(items.size())) {
        showFields(ScheduleFields::fromItem(*items[static_cast<std::size_t>(row)]));
    }
}
