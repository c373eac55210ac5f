// SPDX-License-Identifier: MIT
// A host may delete the control inside any of its events (a viewer closed on "Status 0"): the
// control, its session and its queues then touch nothing freed. Meant for AddressSanitizer,
// which turns any such touch into a failure; the plain build checks that each event arrives
// and the deletion happens.
#include "CameraFixture.h"

#include <QTest>

#include <functional>

namespace
{

using tavlin::VResult;

// Deletes the control at the first event of the given name.
class DeletingSink : public EventRecorder
{
public:
    // Holds a reference to the test's owning pointer, so resetting it deletes the very control the
    // test uses; the sink must not outlive that pointer.
    DeletingSink(QString eventName, std::unique_ptr<tavlin::Vistrel> &owner)
        : m_name(std::move(eventName)), m_owner(owner)
    {
    }

protected:
    void seen(const QString &event) override
    {
        // Matches the bare name, or the name followed by a space and arguments, so "Status"
        // matches "Status 0" but not a longer name. The null check means only the first matching
        // event deletes the control.
        if (m_owner && (event == m_name || event.startsWith(m_name + ' ')))
            m_owner.reset();
    }

private:
    QString m_name;
    std::unique_ptr<tavlin::Vistrel> &m_owner;
};

// One row per event: the event's name and the action that makes it fire.
struct DeleteCase {
    const char *event;
    // Whatever makes the camera or the control fire the event, once connected as administrator.
    std::function<void(vxsim::SimCamera &, tavlin::Vistrel &)> provoke;
};

class VistrelDeletedInEvent : public CameraFixture, public ::testing::WithParamInterface<DeleteCase>
{
};

TEST_P(VistrelDeletedInEvent, a_host_deleting_the_control_inside_the_event_is_safe)
{
    // The camera is started here with an answer for /Raw.cgi, which the ExCmd case uses.
    vxsim::CameraConfig config = cameraConfig();
    config.answers["/Raw.cgi"] = "RAW";
    startCamera(config);
    // The control is built by hand so that both sinks are advised before the window exists,
    // letting the window's Layout event reach the deleter.
    control = std::make_unique<tavlin::Vistrel>();
    DeletingSink deleter(QString::fromLatin1(GetParam().event), control);
    EventRecorder after; // connected behind the deleter: never reached once the control is gone
    uint32_t cookie = 0;
    control->Advise(&deleter, &cookie);
    control->Advise(&after, &cookie);
    control->resize(640, 480);
    control->show();
    // A short wait for the Layout case, whose event the new window fires by itself.
    pumpUntil([&] { return !control; }, 100); // the window's own Layout event
    if (control) {
        // Sets the extended-status slice so that ExStatus can fire, then connects as administrator
        // and waits for the first picture or for the deletion.
        ASSERT_TRUE(control->SetExStatus(1, 3).isOk());
        const std::string url = camera->url("admin", kAdminPassword);
        ASSERT_EQ(control->put_URL(QString::fromStdString(url)), VResult::ok());
        pumpUntil([&] { return !control || control->Pane(0)->HasPicture(); });
    }
    // Cases whose event comes with the connection do nothing here; the others fire their event
    // now.
    if (control)
        GetParam().provoke(*camera, *control);
    // Allows up to 15 s, since some events depend on the camera's timing.
    EXPECT_TRUE(pumpUntil([&] { return !control; }, 15000)) << GetParam().event << " never came";
    // Whatever the control had queued or running is now released or dropped.
    pumpUntil([] { return false; }, 300);
    // The event reached the deleter exactly once, so no copy of it was delivered after the
    // deletion.
    EXPECT_TRUE(deleter.named(GetParam().event).size() == 1)
        << deleter.events.join(", ").toStdString();
}

// Action for the events that the connection fires by itself.
void nothing(vxsim::SimCamera &, tavlin::Vistrel &) {}

// Each case is named after its event in the test output.
INSTANTIATE_TEST_SUITE_P(Events, VistrelDeletedInEvent,
                         ::
                             testing::
                                 Values(
                                     // At the connection, in this order.
                                     DeleteCase{"Layout", nothing}, DeleteCase{"CamVer", nothing},
                                     DeleteCase{"Status", nothing},
                                     DeleteCase{"UserCheck", nothing},
                                     DeleteCase{"SetMotionDetect", nothing},
                                     DeleteCase{"Frequency", nothing},
                                     DeleteCase{"ServerAudio", nothing},
                                     DeleteCase{"Resolution", nothing},
                                     DeleteCase{"Quality", nothing},
                                     DeleteCase{"ImageTuning", nothing},
                                     DeleteCase{"GetCamName", nothing},
                                     DeleteCase{"ExStatus",
                                                [](vxsim::SimCamera &c, tavlin::Vistrel &) {
                                                    // A new extended status makes the control report
                                                    // ExStatus.
                                                    c.setExStatus("012");
                                                }},
                                     DeleteCase{"MotionDetect",
                                                [](vxsim::SimCamera &c, tavlin::Vistrel &) {
                                                    // Switches motion detection on, then triggers twice,
                                                    // 300 ms apart. The first motion count after
                                                    // switching on is only remembered; the second one is
                                                    // reported as MotionDetect.
                                                    c.setMotionDetection(true);
                                                    pumpUntil([] { return false; }, 300);
                                                    c.triggerMotion();
                                                    pumpUntil([] { return false; }, 300);
                                                    c.triggerMotion();
                                                }},
                                     DeleteCase{"ClickImage",
                                                [](vxsim::SimCamera &, tavlin::Vistrel &v) {
                                                    // Clicking pane 0 fires ClickImage.
                                                    QTest::mouseClick(v.Pane(0), Qt::LeftButton, {},
                                                                      QPoint(10, 10));
                                                }},
                                     DeleteCase{"GetAllUser",
                                                [](vxsim::SimCamera &, tavlin::Vistrel &v) {
                                                    v.GetAllUser();
                                                }},
                                     DeleteCase{"GetMail", [](vxsim::SimCamera &,
                                                              tavlin::Vistrel &v) { v.GetMail(); }},
                                     DeleteCase{"GetPPPoE",
                                                [](vxsim::SimCamera &, tavlin::Vistrel &v) {
                                                    v.GetPPPoE();
                                                }},
                                     DeleteCase{"GetModem",
                                                [](vxsim::SimCamera &, tavlin::Vistrel &v) {
                                                    v.GetModem();
                                                }},
                                     DeleteCase{"GetFtp", [](vxsim::SimCamera &,
                                                             tavlin::Vistrel &v) { v.GetFtp(); }},
                                     DeleteCase{"GetLog", [](vxsim::SimCamera &,
                                                             tavlin::Vistrel &v) { v.GetLog(); }},
                                     DeleteCase{
                                         "GetIP",
                                         [](vxsim::SimCamera &, tavlin::Vistrel &v) { v.GetIP(); }},
                                     DeleteCase{
                                         "GetTime",
                                         [](vxsim::SimCamera &, tavlin::Vistrel &v) { v.GetTime(); }},
                                     DeleteCase{"ExCmd",
                                                [](vxsim::SimCamera &, tavlin::Vistrel &v) {
                                                    // Runs ExCmd against the /Raw.cgi answer configured
                                                    // above.
                                                    QByteArray answer;
                                                    int32_t size = 0;
                                                    v.ExCmd(QStringLiteral("Raw.cgi"), &answer,
                                                            &size);
                                                }}),
                         [](const auto &row) { return std::string(row.param.event); });

// The one event a host call fires at once: the control returns from the put without touching
// itself again.
class VistrelDeletedInLayoutPut : public CameraFixture
{
};

// put_Layout fires Layout within the call itself. The deleter destroys the control there, and
// put_Layout must still return ok.
TEST_F(VistrelDeletedInLayoutPut, the_put_returns_without_touching_the_deleted_control)
{
    control = std::make_unique<tavlin::Vistrel>();
    control->resize(320, 240);
    control->show();
    // Lets the window's own Layout event pass before the deleter is advised, so the deletion
    // happens only inside the put.
    pumpUntil([] { return false; }, 100);
    DeletingSink deleter(QStringLiteral("Layout"), control);
    uint32_t cookie = 0;
    control->Advise(&deleter, &cookie);
    // The call goes through a raw pointer because the unique_ptr is reset during the call.
    tavlin::Vistrel *raw = control.get();
    EXPECT_EQ(raw->put_Layout(2), VResult::ok());
    // The control is gone once the put has returned.
    EXPECT_FALSE(control);
}

} // namespace
