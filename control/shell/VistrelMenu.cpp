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

// These are the View item ids in build order, matching RemoveSubItems' bits: bit 1 is Resizable,
// bit 2 Actual size, bit 3 StatusBar.
const int kViewIds[] = {VistrelMenu::kResizable, VistrelMenu::kActualSize, VistrelMenu::kStatusBar};
// These equal kSplitFirst..kSplitLast, in the order 1 X 1 to 4 X 4.
const int kSplitIds[] = {57445, 57446, 57447, 57448};
// These equal kRotateFirst..kRotateLast, in the order the Rotate items are built.
const int kRotateIds[] = {57745, 57746, 57747, 57748};

bool isAdminItem(int id)
{
    // Resolution, quality and rotation items are camera settings. ApplyLevel enables them only at
    // level 2.
    return (id >= VistrelMenu::kResolutionFirst && id <= VistrelMenu::kResolutionLast) ||
           (id >= VistrelMenu::kQualityFirst && id <= VistrelMenu::kQualityLast) ||
           (id >= VistrelMenu::kRotateFirst && id <= VistrelMenu::kRotateLast);
}

} // namespace

// The menu is owned through a unique_ptr rather than as a Qt child of this object. Submenus are
// its children, so they go with it.
VistrelMenu::VistrelMenu(QObject *parent) : QObject(parent), m_menu(std::make_unique<QMenu>())
{
    m_view = AddSubmenu(QStringLiteral("View"));
    AddItem(m_view, kResizable, QStringLiteral("Resizable"));
    AddItem(m_view, kActualSize, QStringLiteral("Actual size"));
    AddItem(m_view, kStatusBar, QStringLiteral("StatusBar"));
    m_splits = AddSubmenu(QStringLiteral("Splits"));
    const char *splitTexts[] = {"1 X 1", "2 X 2", "3 X 3", "4 X 4"};
    for (int i = 0; i < 4; ++i)
        AddItem(m_splits, kSplitIds[i], QString::fromLatin1(splitTexts[i]));
    m_rotate = AddSubmenu(QStringLiteral("Rotate"));
    const char *rotateTexts[] = {"Rotate 0", "Rotate 180", "Flip Horizontal", "Flip Vertical"};
    for (int i = 0; i < 4; ++i)
        AddItem(m_rotate, kRotateIds[i], QString::fromLatin1(rotateTexts[i]));
    m_firstSeparator = m_menu->addSeparator();
    // Separators carry id 1, which no range or command in this menu matches.
    m_firstSeparator->setData(int(kSeparator));
    AddItem(m_menu.get(), kRecord, QStringLiteral("Image Recording..."));
    QAction *save = AddItem(m_menu.get(), kSaveAs, QStringLiteral("Save Current Picture As..."));
    // The item's own picture stands in for the check mark in both states.
    save->setIcon(QIcon::fromTheme(QStringLiteral("document-save-as")));
    m_menu->addSeparator()->setData(int(kSeparator));
    m_iAm = AddItem(m_menu.get(), kIAm, QStringLiteral("I am..."));
    AddItem(m_menu.get(), kAbout, QStringLiteral("About..."));
}

VistrelMenu::~VistrelMenu() = default;

QAction *VistrelMenu::AddItem(QMenu *menu, int id, const QString &text)
{
    QAction *action = menu->addAction(text);
    // The id stored in data() is how Action, ApplyLevel, SetChecks and the removals find the item
    // later.
    action->setData(id);
    // "I am..." only shows the welcome text; it is no command.
    if (id != kIAm)
        connect(action, &QAction::triggered, this, [this, id] { emit CommandChosen(id); });
    return action;
}

QMenu *VistrelMenu::AddSubmenu(const QString &title)
{
    // The submenu is parented to the main menu, so it is deleted along with it.
    auto *submenu = new QMenu(title, m_menu.get());
    m_menu->addMenu(submenu);
    return submenu;
}

void VistrelMenu::RemoveSubmenu(QPointer<QMenu> &submenu)
{
    // A submenu already removed, or never built, is skipped.
    if (submenu == nullptr)
        return;
    // The entry is detached from the main menu before the submenu is deleted, and the QPointer is
    // then cleared.
    m_menu->removeAction(submenu->menuAction());
    delete submenu.data();
    submenu = nullptr;
}

QAction *VistrelMenu::Action(int id) const
{
    // The search goes through every descendant action, including those in submenus, and returns
    // the first non-submenu entry with the id. Actions without data read as 0.
    const QList<QAction *> actions = m_menu->findChildren<QAction *>();
    for (QAction *candidate : actions)
        if (candidate->data().toInt() == id && candidate->menu() == nullptr)
            return candidate;
    return nullptr;
}

QMenu *VistrelMenu::PaneMenu(Pane pane) const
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

void VistrelMenu::SetCapability(const CapabilityInfo &capability, bool version506)
{
    // The old Resolution and Quality submenus go first, so repeated calls never stack duplicates.
    RemoveCapability();
    auto *resolution = new QMenu(QStringLiteral("Resolution"), m_menu.get());
    auto addResolution = [&](int index) {
        AddItem(resolution, kResolutionFirst + index,
                QString::fromStdString(ResolutionText(index, version506)))
            ->setCheckable(true);
    };
    if (capability.hasResolution) {
        // Bits are read from 7 down to 0, and the index comes from kResolutionOfBit at that bit. A
        // mask with bits 7 and 5 set adds resolution 7, then 3.
        for (int bit = 7; bit >= 0; --bit)
            if ((capability.resolutionMask & (1u << bit)) != 0)
                addResolution(kResolutionOfBit.at(size_t(bit)));
    } else {
        for (int index : kDefaultResolutions)
            addResolution(index);
    }
    auto *quality = new QMenu(QStringLiteral("Quality"), m_menu.get());
    if (capability.hasQuality) {
        // Each set quality bit, from 4 down to 0, adds the item kQualityFirst + bit, so the
        // highest set bit is listed first.
        for (int bit = 4; bit >= 0; --bit)
            if ((capability.qualityMask & (1u << bit)) != 0)
                AddItem(quality, kQualityFirst + bit,
                        QString::fromStdString(QualityText(bit, false)))
                    ->setCheckable(true);
    } else {
        // Without a quality answer, High (index 1) is listed above Low (index 0).
        AddItem(quality, kQualityFirst + 1, QStringLiteral("High"))->setCheckable(true);
        AddItem(quality, kQualityFirst, QStringLiteral("Low"))->setCheckable(true);
    }
    // Both submenus go just before the first separator, Resolution above Quality.
    m_menu->insertMenu(m_firstSeparator, resolution);
    m_menu->insertMenu(m_firstSeparator, quality);
    m_resolution = resolution;
    m_quality = quality;
    // The level is applied again so the new items get the current enabled state.
    ApplyLevel();
}

void VistrelMenu::RemoveCapability()
{
    RemoveSubmenu(m_resolution);
    RemoveSubmenu(m_quality);
}

void VistrelMenu::SetUserLevel(int level, const QString &loginAnswer)
{
    m_level = level;
    // The welcome text is set even when the level does not change.
    if (m_iAm != nullptr)
        m_iAm->setText(QStringLiteral("Welcome! ") + loginAnswer);
    ApplyLevel();
}

void VistrelMenu::ApplyLevel()
{
    // Before the camera has told the level nothing is greyed: the commands check it anyway.
    if (m_level == 0)
        return;
    // Submenu entries are skipped. Level 2 enables the camera items, and any other non-zero level
    // greys them.
    const QList<QAction *> actions = m_menu->findChildren<QAction *>();
    for (QAction *candidate : actions)
        if (candidate->menu() == nullptr && isAdminItem(candidate->data().toInt()))
            candidate->setEnabled(m_level == 2);
}

void VistrelMenu::SetCameraItemsShown(bool shown)
{
    // The Rotate submenu is hidden through its entry action rather than deleted, so it can be
    // shown again.
    if (m_rotate != nullptr)
        m_rotate->menuAction()->setVisible(shown);
    if (m_iAm != nullptr)
        m_iAm->setVisible(shown);
}

void VistrelMenu::SetRecordText(const QString &text)
{
    if (QAction *record = Action(kRecord))
        record->setText(text);
}

void VistrelMenu::SetChecks(const Checks &checks)
{
    const QList<QAction *> actions = m_menu->findChildren<QAction *>();
    // A rotation of 4 checks the same item as 0.
    const int rotate = checks.rotate == 4 ? 0 : checks.rotate;
    for (QAction *item : actions) {
        if (item->menu() != nullptr)
            continue;
        const int id = item->data().toInt();
        // Every matched item is made checkable before its check is set or cleared.
        auto check = [item](bool on) {
            item->setCheckable(true);
            item->setChecked(on);
        };
        if (id >= kSplitFirst && id <= kSplitLast) {
            // The side comes from the id: kSplitFirst + 2 gives side 3, which is checked when the
            // pane count is 9.
            const int side = id - kSplitFirst + 1;
            check(side * side == checks.paneCount);
            // Splits are greyed while actual size is on, since actual size forces one pane.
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
            // Resizable is greyed while actual size is on.
            item->setEnabled(!checks.actualSize);
        }
    }
}

bool VistrelMenu::DelMenu(int menu, int submenu)
{
    if (menu == 0) {
        // Menu 0 sets all sixteen bits at once, which makes Suppressed true.
        m_topFlags = 0xFFFF;
        return true;
    }
    if (menu < 1 || menu > 9)
        return false;
    // Bit n marks menu n. Setting menus 1..9 one by one never reaches 0xFFFF, so only menu 0
    // suppresses the menu.
    m_topFlags |= uint16_t(1u << menu);
    // View has three items, Splits and Rotate four; submenu 0 stands for the whole submenu.
    const int lastSub = menu == 1 ? 3 : 4;
    // Sub-bits are kept only for menus 1 to 3, and an out-of-range submenu is ignored while still
    // returning true. For example, menu 2 with submenu 3 removes "3 X 3".
    if (menu <= 3 && submenu >= 0 && submenu <= lastSub)
        m_subFlags.at(size_t(menu)) |= uint8_t(1u << submenu);
    return true;
}

void VistrelMenu::RemoveItem(int id)
{
    if (QAction *item = Action(id)) {
        // The item is detached from the menu that holds it before it is deleted.
        if (auto *owner = qobject_cast<QMenu *>(item->parent()))
            owner->removeAction(item);
        delete item;
    }
}

void VistrelMenu::RemoveSubItems(int flag, QPointer<QMenu> &submenu, const int *ids, int count)
{
    // Bit 0 removes the whole submenu; otherwise bits 1..count each remove one item.
    const uint8_t flags = m_subFlags.at(size_t(flag));
    if ((flags & 1u) != 0) {
        RemoveSubmenu(submenu);
    } else {
        // Item numbers name the items as the menu was built, so a later removal still
        // finds the same item after an earlier one went.
        for (int i = 0; i < count; ++i)
            if ((flags & (1u << (i + 1))) != 0)
                RemoveItem(ids[i]);
    }
    // The sub-flags are cleared after use, so each sub-request is applied only once.
    m_subFlags.at(size_t(flag)) = 0;
}

void VistrelMenu::ApplyRemovals()
{
    auto flagged = [this](int menu) { return (m_topFlags & (1u << menu)) != 0; };
    if (flagged(8))
        RemoveItem(kIAm);
    if (flagged(9))
        RemoveItem(kAbout);
    if (flagged(6))
        RemoveItem(kRecord);
    if (flagged(7))
        RemoveItem(kSaveAs);
    RemoveSubItems(2, m_splits, kSplitIds, 4);
    RemoveSubItems(3, m_rotate, kRotateIds, 4);
    RemoveSubItems(1, m_view, kViewIds, 3);
    // Top flags stay set, so a Resolution or Quality submenu rebuilt later by SetCapability is
    // removed again at the next popup.
    if (flagged(5))
        RemoveSubmenu(m_resolution);
    if (flagged(4))
        RemoveSubmenu(m_quality);
}

void VistrelMenu::Popup(const QPoint &globalPos)
{
    // Removals are applied at each popup, so requests made through DelMenu take effect the next
    // time a menu shows.
    ApplyRemovals();
    if (!Suppressed())
        m_menu->popup(globalPos);
}

void VistrelMenu::PopupPane(Pane pane, const QPoint &globalPos)
{
    ApplyRemovals();
    if (Suppressed())
        return;
    // Nothing shows for a pane whose submenu was removed or has not been built yet.
    if (QMenu *submenu = PaneMenu(pane))
        submenu->popup(globalPos);
}

} // namespace tavlin
