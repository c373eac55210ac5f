// SPDX-License-Identifier: MIT
// The host may destroy a control while one of the control's modal dialogs is up: a timer of the
// host runs inside the dialog's event loop. The dialog goes away with the control, and nothing
// may touch it, or the control, afterwards.
#include "RecordDialog.h"
#include "Vistrel.h"
#include "VistrelMenu.h"
#include "VistrelUi.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

using namespace tavlin;

namespace
{

QPushButton *buttonNamed(QWidget &dialog, const QString &text)
{
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

struct LifetimeCase {
    const char *name;
    // Opens the dialog; returns when its event loop has ended.
    std::function<void(Vistrel &)> open;
    // Acts on each modal widget as it comes up; true: the one to destroy the control under.
    std::function<bool(QWidget &)> isTarget;
};

class VistrelDialogLifetime : public ::testing::TestWithParam<LifetimeCase>
{
};

TEST_P(VistrelDialogLifetime, control_destroyed_while_its_dialog_is_up)
{
    QWidget host;
    host.resize(640, 480);
    QPointer<Vistrel> control = new Vistrel(&host);
    control->setGeometry(0, 0, 640, 480);
    host.show();
    ASSERT_TRUE(control->WindowExists());

    bool destroyed = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal == nullptr)
            return;
        if (!destroyed && GetParam().isTarget(*modal)) {
            destroyed = true;
            delete control.data();
        } else if (destroyed) {
            // A box owned by another window outlives the control; the host closes it.
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
        }
    });
    poll.start();
    GetParam().open(*control);
    poll.stop();

    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(control.isNull());
}

bool isRecordDialog(QWidget &w)
{
    return qobject_cast<RecordDialog *>(&w) != nullptr;
}
bool isFileDialog(QWidget &w)
{
    return qobject_cast<QFileDialog *>(&w) != nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VistrelDialogLifetime,
    ::testing::Values(
        LifetimeCase{"record_dialog_method", [](Vistrel &c) { c.RecordDialog(); }, isRecordDialog},
        LifetimeCase{"record_menu_item",
                     [](Vistrel &c) { c.Ui().Menu().Action(VistrelMenu::kRecord)->trigger(); },
                     isRecordDialog},
        LifetimeCase{
            "save_as_inside_the_record_dialog", [](Vistrel &c) { c.RecordDialog(); },
            [](QWidget &w) {
                if (auto *record = qobject_cast<RecordDialog *>(&w)) {
                    if (record->property("asked").toBool())
                        return false;
                    record->setProperty("asked", true);
                    // Opens the file dialog in a loop nested in the record dialog's.
                    QTimer::singleShot(0, record, [record] {
                        // "Save as JPEG" enables its group's "SaveAs".
                        record->findChild<QCheckBox *>(QStringLiteral("306"))->setChecked(true);
                        buttonNamed(*record, QStringLiteral("SaveAs"))->click();
                    });
                    return false;
                }
                return isFileDialog(w);
            }},
        LifetimeCase{"save_picture_dialog", [](Vistrel &c) { c.SaveCurJpgDlg(); }, isFileDialog},
        LifetimeCase{"about_box",
                     [](Vistrel &c) { c.Ui().Menu().Action(VistrelMenu::kAbout)->trigger(); },
                     [](QWidget &w) { return qobject_cast<QMessageBox *>(&w) != nullptr; }}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
