// SPDX-License-Identifier: MIT
#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

namespace tavlin
{

struct CapabilityInfo;

// The control's own context menu and the submenus its status-bar panes show. Every item
// carries its command id in QAction::data(); a chosen item is reported through
// commandChosen(). Lives on the GUI thread, owned by the control.
class VistrelMenu : public QObject
{
    Q_OBJECT
public:
    enum Command : int {
        kSeparator = 1,
        kSaveAs = 57348,
        kIAm = 57353,
        kAbout = 57354,
        kRecord = 57355,
        kQualityFirst = 57544, // + quality index 0..4
        kQualityLast = 57548,
        kSplitFirst = 57445, // 1 X 1 .. 4 X 4
        kSplitLast = 57448,
        kResolutionFirst = 57644, // + resolution index 0..7
        kResolutionLast = 57651,
        kRotateFirst = 57745, // + rotation mode 0..3
        kRotateLast = 57748,
        kStatusBar = 57845,
        kActualSize = 57846,
        kResizable = 57847,
    };
    // Submenus a status-bar pane can show on its own.
    enum class Pane { Resolution, Quality, Splits, Rotate };

    // The state the check marks show.
    struct Checks {
        int paneCount = 1; // 1, 4, 9 or 16
        int rotate = 0;    // 0..3; 4 counts as 0
        bool statusBar = false;
        bool actualSize = false;
        int resolutionIndex = -1;
        int qualityIndex = -1;
        bool resizable = false; // the control has its sizing border
    };

    explicit VistrelMenu(QObject *parent = nullptr);
    ~VistrelMenu() override;

    QMenu *Menu() const { return m_menu.get(); }
    // The submenu of `pane`, or nullptr when it is absent or was removed.
    QMenu *PaneMenu(Pane pane) const;

    // (Re)builds Resolution and Quality from the camera's capability answer.
    void SetCapability(const CapabilityInfo &capability, bool version506);
    // The camera URL changed: its Resolution and Quality submenus go.
    void RemoveCapability();
    // Level 2 (administrator) enables the camera settings items, other levels grey them.
    void SetUserLevel(int level, const QString &loginAnswer);
    void SetRecordText(const QString &text);
    // The camera's own settings items (rotation, who is logged in) apply only to the camera
    // family the control was made for: hidden for the other kinds of camera.
    void SetCameraItemsShown(bool shown);
    void SetChecks(const Checks &checks);

    // The host's removal request; false for a menu number it does not know.
    bool DelMenu(int menu, int submenu);
    // True once every top-level entry was removed: no menu is shown any more.
    bool Suppressed() const { return m_topFlags == 0xFFFF; }
    // Applies the removal set; called before every menu is shown.
    void ApplyRemovals();

    // Applies the removals and shows the context menu (or a pane's submenu) at `globalPos`.
    void Popup(const QPoint &globalPos);
    void PopupPane(Pane pane, const QPoint &globalPos);

    // The action of `id`, or nullptr (tests and check marks).
    QAction *Action(int id) const;

signals:
    void CommandChosen(int id);

private:
    QAction *AddItem(QMenu *menu, int id, const QString &text);
    QMenu *AddSubmenu(const QString &title);
    void RemoveSubmenu(QPointer<QMenu> &submenu);
    void RemoveItem(int id);
    void ApplyLevel();
    void RemoveSubItems(int flag, QPointer<QMenu> &submenu, const int *ids, int count);

    std::unique_ptr<QMenu> m_menu;
    QPointer<QMenu> m_view, m_splits, m_rotate, m_resolution, m_quality;
    QPointer<QAction> m_firstSeparator, m_iAm;
    uint16_t m_topFlags = 0;
    std::array<uint8_t, 4> m_subFlags{}; // index 1 View, 2 Splits, 3 Rotate
    int m_level = 0;
    bool m_actualSize = false;
};

} // namespace tavlin
