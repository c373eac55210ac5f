// SPDX-License-Identifier: MIT
#include "VistrelMenu.h"

#include "CameraTables.h"
#include "SessionHost.h"

#include <QAction>

namespace tavlin
{

namespace
{

// Resolution index of each capability bit, bit 7 first: the menu follows this order.
constexpr std::array<int, 8> kResolutionOfBit{4, 5, 0, 2, 1, 3, 6, 7};
// Without a "Resolution" line the camera offers these, in this order.
constexpr std::array<int, 4> kDefaultResolutions{3, 2, 1, 0};

const int kViewIds[] = {VistrelMenu::kResizable, VistrelMenu::kActualSize, VistrelMenu::kStatusBar};
const int kSplitIds[] = {57445, 57446, 57447, 57448};
const int kRotateIds[] = {57745, 57746, 57747, 57748};

bool isAdminItem(int id)
{
    return (id >= VistrelMenu::kResolutionFirst && id <= VistrelMenu::kResolutionLast) ||
           (id >= VistrelMenu::kQualityFirst && id <= VistrelMenu::kQualityLast) ||
           (id >= VistrelMenu::kRotateFirst && id <= VistrelMenu::kRotateLast);
}

} // namespace

VistrelMenu::VistrelMenu(QObject *parent) : QObject(parent), m_menu(std::make_unique<QMenu>())
{
    m_view = addSubmenu(QStringLiteral("View"));
    addItem(m_view, kResizable, QStringLiteral("Resizable"));
    addItem(m_view, kActualSize, QStringLiteral("Actual size"));
    addItem(m_view, kStatusBar, QStringLiteral("StatusBar"));
    m_splits = addSubmenu(QStringLiteral("Splits"));
    const char *splitTexts[] = {"1 X 1", "2 X 2", "3 X 3", "4 X 4"};
    for (int i = 0; i < 4; ++i)
        addItem(m_splits, kSplitIds[i], QString::fromLatin1(splitTexts[i]));
    m_rotate = addSubmenu(QStringLiteral("Rotate"));
    const char *rotateTexts[] = {"Rotate 0", "Rotate 180", "Flip Horizontal", "Flip Vertical"};
    for (int i = 0; i < 4; ++i)
        addItem(m_rotate, kRotateIds[i], QString::fromLatin1(rotateTexts[i]));
    m_firstSeparator = m_menu->addSeparator();
    m_firstSeparator->setData(int(kSeparator));
    addItem(m_menu.get(), kRecord, QStringLiteral("Image Recording..."));
    QAction *save = addItem(m_menu.get(), kSaveAs, QStringLiteral("Save Current Picture As..."));
    // The item's own picture stands in for the check mark in both states.
    save->setIcon(QIcon::fromTheme(QStringLiteral("document-save-as")));
    m_menu->addSeparator()->setData(int(kSeparator));
    m_iAm = addItem(m_menu.get(), kIAm, QStringLiteral("I am..."));
    addItem(m_menu.get(), kAbout, QStringLiteral("About..."));
}

VistrelMenu::~VistrelMenu() = default;

QAction *VistrelMenu::addItem(QMenu *menu, int id, const QString &text)
{
    QAction *action = menu->addAction(text);
    action->setData(id);
    // "I am..." only shows the welcome text; it is no command.
    if (id != kIAm)
        connect(action, &QAction::triggered, this, [this, id] { emit commandChosen(id); });
    return action;
}

QMenu *VistrelMenu::addSubmenu(const QString &title)
{
    auto *submenu = new QMenu(title, m_menu.get());
    m_menu->addMenu(submenu);
    return submenu;
}

void VistrelMenu::removeSubmenu(QPointer<QMenu> &submenu)
{
    if (submenu == nullptr)
        return;
    m_menu->removeAction(submenu->menuAction());
    delete submenu.data();
    submenu = nullptr;
}

QAction *VistrelMenu::action(int id) const
{
    const QList<QAction *> actions = m_menu->findChildren<QAction *>();
    for (QAction *candidate : actions)
        if (candidate->data().toInt() == id && candidate->menu() == nullptr)
            return candidate;
    return nullptr;
}

QMenu *VistrelMenu::paneMenu(Pane pane) const
{
    switch (pane) {
    case Pane::Resolution:
        return m_resolution;
    case Pane::Quality:
        return m_quality;
    case Pane::Splits:
        return m_splits;
    case Pane::Rotate:
        return m_rotate;
    }
    return nullptr;
}

void VistrelMenu::setCapability(const CapabilityInfo &capability, bool version506)
{
    removeCapability();
    auto *resolution = new QMenu(QStringLiteral("Resolution"), m_menu.get());
    auto addResolution = [&](int index) {
        addItem(resolution, kResolutionFirst + index,
                QString::fromStdString(ResolutionText(index, version506)))
            ->setCheckable(true);
    };
    if (capability.hasResolution) {
        for (int bit = 7; bit >= 0; --bit)
            if ((capability.resolutionMask & (1u << bit)) != 0)
                addResolution(kResolutionOfBit.at(size_t(bit)));
    } else {
        for (int index : kDefaultResolutions)
            addResolution(index);
    }
    auto *quality = new QMenu(QStringLiteral("Quality"), m_menu.get());
    if (capability.hasQuality) {
        for (int bit = 4; bit >= 0; --bit)
            if ((capability.qualityMask & (1u << bit)) != 0)
                addItem(quality, kQualityFirst + bit,
                        QString::fromStdString(QualityText(bit, false)))
                    ->setCheckable(true);
    } else {
        addItem(quality, kQualityFirst + 1, QStringLiteral("High"))->setCheckable(true);
        addItem(quality, kQualityFirst, QStringLiteral("Low"))->setCheckable(true);
    }
    m_menu->insertMenu(m_firstSeparator, resolution);
    m_menu->insertMenu(m_firstSeparator, quality);
    m_resolution = resolution;
    m_quality = quality;
    applyLevel();
}

void VistrelMenu::removeCapability()
{
    removeSubmenu(m_resolution);
    removeSubmenu(m_quality);
}

void VistrelMenu::setUserLevel(int level, const QString &loginAnswer)
{
    m_level = level;
    if (m_iAm != nullptr)
        m_iAm->setText(QStringLiteral("Welcome! ") + loginAnswer);
    applyLevel();
}

void VistrelMenu::applyLevel()
{
    // Before the camera has told the level nothing is greyed: the commands check it anyway.
    if (m_level == 0)
        return;
    const QList<QAction *> actions = m_menu->findChildren<QAction *>();
    for (QAction *candidate : actions)
        if (candidate->menu() == nullptr && isAdminItem(candidate->data().toInt()))
            candidate->setEnabled(m_level == 2);
}

void VistrelMenu::setRecordText(const QString &text)
{
    if (QAction *record = action(kRecord))
        record->setText(text);
}

void VistrelMenu::setChecks(const Checks &checks)
{
    const QList<QAction *> actions = m_menu->findChildren<QAction *>();
    const int rotate = checks.rotate == 4 ? 0 : checks.rotate;
    for (QAction *item : actions) {
        if (item->menu() != nullptr)
            continue;
        const int id = item->data().toInt();
        auto check = [item](bool on) {
            item->setCheckable(true);
            item->setChecked(on);
        };
        if (id >= kSplitFirst && id <= kSplitLast) {
            const int side = id - kSplitFirst + 1;
            check(side * side == checks.paneCount);
            item->setEnabled(!checks.actualSize);
        } else if (id >= kRotateFirst && id <= kRotateLast) {
            check(id - kRotateFirst == rotate);
        } else if (id >= kResolutionFirst && id <= kResolutionLast) {
            check(id - kResolutionFirst == checks.resolutionIndex);
        } else if (id >= kQualityFirst && id <= kQualityLast) {
            check(id - kQualityFirst == checks.qualityIndex);
        } else if (id == kStatusBar) {
            check(checks.statusBar);
        } else if (id == kActualSize) {
            check(checks.actualSize);
        } else if (id == kResizable) {
            check(checks.resizable);
            item->setEnabled(!checks.actualSize);
        }
    }
}

bool VistrelMenu::delMenu(int menu, int submenu)
{
    if (menu == 0) {
        m_topFlags = 0xFFFF;
        return true;
    }
    if (menu < 1 || menu > 9)
        return false;
    m_topFlags |= uint16_t(1u << menu);
    // View has three items, Splits and Rotate four; submenu 0 stands for the whole submenu.
    const int lastSub = menu == 1 ? 3 : 4;
    if (menu <= 3 && submenu >= 0 && submenu <= lastSub)
        m_subFlags.at(size_t(menu)) |= uint8_t(1u << submenu);
    return true;
}

void VistrelMenu::removeItem(int id)
{
    if (QAction *item = action(id)) {
        if (auto *owner = qobject_cast<QMenu *>(item->parent()))
            owner->removeAction(item);
        delete item;
    }
}

void VistrelMenu::removeSubItems(int flag, QPointer<QMenu> &submenu, const int *ids, int count)
{
    const uint8_t flags = m_subFlags.at(size_t(flag));
    if ((flags & 1u) != 0) {
        removeSubmenu(submenu);
    } else {
        // Item numbers name the items as the menu was built, so a later removal still
        // finds the same item after an earlier one went.
        for (int i = 0; i < count; ++i)
            if ((flags & (1u << (i + 1))) != 0)
                removeItem(ids[i]);
    }
    m_subFlags.at(size_t(flag)) = 0;
}

void VistrelMenu::applyRemovals()
{
    auto flagged = [this](int menu) { return (m_topFlags & (1u << menu)) != 0; };
    if (flagged(8))
        removeItem(kIAm);
    if (flagged(9))
        removeItem(kAbout);
    if (flagged(6))
        removeItem(kRecord);
    if (flagged(7))
        removeItem(kSaveAs);
    removeSubItems(2, m_splits, kSplitIds, 4);
    removeSubItems(3, m_rotate, kRotateIds, 4);
    removeSubItems(1, m_view, kViewIds, 3);
    if (flagged(5))
        removeSubmenu(m_resolution);
    if (flagged(4))
        removeSubmenu(m_quality);
}

void VistrelMenu::popup(const QPoint &globalPos)
{
    applyRemovals();
    if (!suppressed())
        m_menu->popup(globalPos);
}

void VistrelMenu::popupPane(Pane pane, const QPoint &globalPos)
{
    applyRemovals();
    if (suppressed())
        return;
    if (QMenu *submenu = paneMenu(pane))
        submenu->popup(globalPos);
}

} // namespace tavlin
