// SPDX-License-Identifier: MIT
#include "MainPanel.h"

#include "AppPaths.h"
#include "EventBox.h"
#include "MainFormDesign.h"
#include "PanelCommand.h"
#include "PictureButton.h"

#include <QLabel>
#include <QPushButton>

namespace
{

// The Show Panel button in the skin's looks: normal, "_on" under the pointer, "_click" held.
// The picture leaves its lower part for the caption.
QString showPanelStyle()
{
    // Three GIFs share this base name: btn_panel.gif, btn_panel_on.gif and btn_panel_click.gif.
    // arg fills every %1 in the sheet with it.
    const QString base = AppPaths::imageFolder() + QStringLiteral("/btn_panel");
    return QStringLiteral("QPushButton { border-image: url(\"%1.gif\"); color: #c3cedb; "
                          "padding-top: 40px; }"
                          "QPushButton:hover { border-image: url(\"%1_on.gif\"); color: white; }"
                          "QPushButton:pressed { border-image: url(\"%1_click.gif\"); "
                          "color: #6cc4f7; }")
        .arg(base);
}

} // namespace

MainPanel::MainPanel(QWidget *window) : QObject(window), m_window(window)
{
    // Widgets are created in the table's order, and that order sets the stacking of these sibling
    // widgets.
    for (const MainFormDesign::Control &control : MainFormDesign::panelControls()) {
        const QString key = QString::fromLatin1(control.key);
        QWidget *created = nullptr;
        switch (control.kind) {
        case MainFormDesign::Kind::Picture: {
            auto *picture = new PictureButton(key, window);
            if (key.startsWith(QLatin1String("HlBtns_"))) {
                // mid(7) drops the seven characters of "HlBtns_", so "HlBtns_3" gives viewer 3,
                // the slot that selectButton(3) returns.
                const int viewer = key.mid(7).toInt();
                m_select[viewer] = picture;
                picture->setClickable(true);
                connect(picture, &PictureButton::clicked, this,
                        [this, viewer] { emit selectClicked(viewer); });
            } else if (const auto button = PanelCommands::byKey(key)) {
                const PanelCommand command = button->command;
                picture->setClickable(true);
                picture->setPressFeedback(button->pressFeedback);
                picture->setToolTipNumber(button->toolTip);
                connect(picture, &PictureButton::clicked, this,
                        [this, command] { emit commandIssued(command); });
            }
            created = picture;
            break;
        }
        case MainFormDesign::Kind::Label: {
            auto *label = new QLabel(window);
            label->setObjectName(key);
            label->setAlignment(Qt::AlignCenter);
            // Only the clock label is kept for later updates; the other label gets plain white
            // text.
            if (key == QLatin1String("ClockLbl")) {
                label->setText(QStringLiteral("Time:"));
                label->setStyleSheet(
                    QStringLiteral("background: transparent; color: #00ff00; font-family: Verdana; "
                                   "font-size: 8pt;"));
                m_clock = label;
            } else {
                label->setStyleSheet(QStringLiteral("background: transparent; color: white;"));
            }
            created = label;
            break;
        }
        case MainFormDesign::Kind::List:
            // The table holds a single List entry; a second one would replace m_events.
            m_events = new EventBox(window);
            m_events->setObjectName(key);
            created = m_events;
            break;
        case MainFormDesign::Kind::PushButton:
            m_normalLayout = new QPushButton(QStringLiteral("Show Panel"), window);
            m_normalLayout->setObjectName(key);
            m_normalLayout->setStyleSheet(showPanelStyle());
            // Created hidden, so it stays out of sight until other code shows it; a click reports
            // ShowPanel like any panel command.
            m_normalLayout->hide();
            connect(m_normalLayout, &QPushButton::clicked, this,
                    [this] { emit commandIssued(PanelCommand::ShowPanel); });
            created = m_normalLayout;
            break;
        }
        // The switch covers all four kinds, so created is set here. The design rectangle is
        // converted to pixels for the widget.
        created->setGeometry(control.rect.toPixels());
        // A trailing "_" (HelpBtn_, AboutBtn_) gives a control that is still created and placed
        // but is disabled and hidden.
        if (key.endsWith(QLatin1Char('_'))) {
            created->setEnabled(false);
            created->hide();
        }
    }
}

PictureButton *MainPanel::button(const QString &key) const
{
    // Searches only the window's direct children, by object name, and returns nullptr when no
    // PictureButton has that name.
    return m_window->findChild<PictureButton *>(key, Qt::FindDirectChildrenOnly);
}

void MainPanel::setLocked(bool locked)
{
    for (const MainFormDesign::Control &control : MainFormDesign::panelControls()) {
        const QString key = QString::fromLatin1(control.key);
        // Controls are found by object name instead of through kept pointers; a name with no
        // widget is skipped.
        QWidget *widget = m_window->findChild<QWidget *>(key, Qt::FindDirectChildrenOnly);
        if (widget != nullptr)
            widget->setEnabled(!locked && !key.endsWith(QLatin1Char('_')));
    }
}
