// SPDX-License-Identifier: MIT
// What a control shows when recording fails again and again, as on a full or read-only disk:
// its warning boxes, or the RecordWarning events of a host that asks for them.
#include "CameraFixture.h"
#include "VistrelDispatch.h"
#include "VistrelRecording.h"

#include <QMessageBox>
#include <QTemporaryDir>

using tavlin::VResult;

namespace
{

class VistrelRecordWarning : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_control.resize(176, 144);
        m_control.show();
        ASSERT_TRUE(pumpUntil([&] { return m_control.WindowExists(); }));
        // Neither folder exists: every start of either kind fails at its first picture.
        ASSERT_EQ(m_control.put_DownloadPath(m_folder.path() + "/gone-jpeg"), VResult::ok());
        ASSERT_EQ(m_control.put_AviPath(m_folder.path() + "/gone-avi"), VResult::ok());
    }

    // Starts both kinds, as a host does on each motion alarm, and hands over one picture; then
    // lets the warnings that the failures left behind come out.
    void failBothKinds()
    {
        ASSERT_EQ(m_control.put_Download(1), VResult::ok());
        ASSERT_EQ(m_control.put_Avi(1), VResult::ok());
        m_control.ShowPicture(m_picture, 0, 0);
        int32_t on = 1;
        m_control.get_Download(&on);
        ASSERT_EQ(on, 0);
        m_control.get_Avi(&on);
        ASSERT_EQ(on, 0);
        ASSERT_TRUE(
            pumpUntil([&] { return openBoxes().size() >= 2 || !m_events.events.isEmpty(); }));
    }

    QList<QMessageBox *> openBoxes() const
    {
        QList<QMessageBox *> open;
        for (QMessageBox *box :
             m_control.findChildren<QMessageBox *>(QStringLiteral("recordWarning")))
            if (box->isVisible())
                open << box;
        return open;
    }

    QTemporaryDir m_folder;
    EventRecorder m_events; // outlives the control it listens to
    tavlin::Vistrel m_control;
    const QByteArray m_picture = solidJpeg(Qt::red, Qt::blue, 176, 144);
};

TEST_F(VistrelRecordWarning, repeated_failures_keep_one_box_open_per_cause)
{
    for (int round = 0; round < 3; ++round) {
        failBothKinds();
        QCoreApplication::sendPostedEvents(); // a later warning would open its box here
        ASSERT_EQ(openBoxes().size(), 2) << "round " << round;
    }
    QStringList texts;
    for (const QMessageBox *box : openBoxes())
        texts << box->text();
    texts.sort();
    EXPECT_TRUE(texts.at(0).contains("gone-avi"));
    EXPECT_TRUE(texts.at(1).contains("gone-jpeg"));

    // A box the user closed no longer stands for its cause.
    for (QMessageBox *box : openBoxes())
        box->close();
    failBothKinds();
    EXPECT_EQ(openBoxes().size(), 2);
}

TEST_F(VistrelRecordWarning, a_host_that_asks_gets_every_warning_as_an_event_and_no_box)
{
    int32_t on = -1;
    m_control.get_RecordWarningEvents(&on);
    EXPECT_EQ(on, 0);
    EXPECT_EQ(m_control.put_RecordWarningEvents(2), VResult::sFalse());
    ASSERT_EQ(m_control.put_RecordWarningEvents(1), VResult::ok());
    ASSERT_NE(tavlin::findVistrelMember(u"RecordWarningEvents"), nullptr);
    EXPECT_EQ(tavlin::findVistrelMember(u"RecordWarningEvents")->dispid, 85);
    uint32_t cookie = 0;
    ASSERT_EQ(m_control.Advise(&m_events, &cookie), VResult::ok());

    failBothKinds();
    ASSERT_TRUE(pumpUntil([&] { return m_events.named("RecordWarning").size() >= 2; }));
    failBothKinds();
    ASSERT_TRUE(pumpUntil([&] { return m_events.named("RecordWarning").size() >= 4; }));

    const QStringList warnings = m_events.named("RecordWarning");
    EXPECT_EQ(warnings.size(), 4);
    EXPECT_EQ(warnings
                  .filter("Create file error|Can't create file!\nPlease check the path \"" +
                          m_folder.path() + "/gone-avi\"")
                  .size(),
              2);
    EXPECT_EQ(warnings.filter("gone-jpeg").size(), 2);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(openBoxes().isEmpty());
    m_control.Unadvise(cookie);
}

} // namespace
