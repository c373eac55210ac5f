// SPDX-License-Identifier: MIT
#pragma once

#include "CameraLog.h"
#include "PictureFolder.h"

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace vxsim
{

// One account of a simulated camera. Credentials arrive as HTTP Basic.
struct SimUser {
    std::string name;
    std::string password;
};

// The image values a camera reports in its status block (each 0..255 in practice, written as
// three decimal digits).
struct ImageValues {
    int brightness = 128;
    int contrast = 128;
    int saturation = 128;
    int hue = 128;
    int sharpness = 128;
};

// Everything a status block carries. Counters wrap at the width of their field.
struct CameraState {
    bool open = true;
    int resolution = 3; // index into the resolution table, 0..7
    int quality = 2;    // 0 "Lowest" .. 4 "Highest"
    ImageValues image;
    bool motionDetection = false;
    int motionCounter = 0; // six digits; advances on a trigger while motion detection is on
    int counterA = 0;      // six digits; advances on every change of the camera's settings
    int userCheck = 0;
    int frequency = 1; // 0 outdoor, 1 50 Hz, 2 60 Hz
    int serverAudio = 0;
    int rotation = 0;
    int clockCounter = 0; // two digits; advances when the camera clock is set
    int nameCounter = 0;  // two digits; advances when the camera name changes
    std::string exStatus; // extended status text from offset 100; empty: a plain 87-byte block
};

// The camera's network service settings as their CGIs set them (values decoded), per group
// answer key to value. Passwords are kept to be used, never answered.
struct ServiceSettings {
    using Group = std::map<std::string, std::string>;
    Group mail;
    Group pppoe;
    Group modem;
    Group ftp;
    Group ip = {{"IPWay", "manually"}, {"IP", "127.0.0.1"}, {"Netmask", "255.0.0.0"}};
    bool pppoeConnected = false;
    bool modemConnected = false;
};

// Where a stalled answer stops.
enum class StallPoint {
    None,
    BeforeHeaders, // the request is read, nothing is ever answered
    AfterHeaders,  // "200 OK" and its headers go out, the body never follows
};

// Fault switches. Each applies to the camera's next request or picture; they can be changed
// while the camera runs.
struct Faults {
    bool rejectCredentials = false; // answer 401 even to correct credentials
    int httpStatus = 0;             // answer this status (404, 503, ...) instead of the CGI
    std::string httpStatusPath;     // ... for this path only ("/GetMyself.cgi"); empty: all
    StallPoint stall = StallPoint::None;
    std::string stallPath;        // path that stalls; empty: all
    int delayMs = 0;              // a slow answer: headers and body come this much later
    std::string delayPath;        // path that is slow; empty: all
    int dropMidPictureAfter = -1; // after N whole pictures, cut the next one and close
    int closeAfterPictures = -1;  // end the stream cleanly after N pictures
    bool endlessPicture = false;  // a picture starts and never ends (no end-of-image marker)
    bool outOfTableSize = false;  // pictures of 800 x 600, a size outside the table
    int statusEvery = 1;          // a status block before every Nth picture; 0: none at all
    bool holdStream = false;      // open push streams send nothing, the connections stay open
};

// How the pictures of a plain MJPEG-over-HTTP stream are framed: cameras differ.
enum class MjpegParts {
    WithLength,    // "--boundary", Content-Type and Content-Length, blank line, picture
    WithoutLength, // "--boundary", Content-Type, blank line, picture
    NoHeaders,     // "--boundary" and the picture right after its line
};

// A plain MJPEG-over-HTTP camera instead of the camera family's push protocol: one path serves
// a `multipart/x-mixed-replace` stream of pictures without status parts; every other path
// answers 404. The accounts sign in by Basic, or by Digest (MD5, qop "auth") when `digest` is
// set. The picture faults (drop, close, endless picture, hold) apply as to the push stream.
struct MjpegMode {
    bool on = false;
    std::string path = "/video.mjpg";
    bool digest = false;
    MjpegParts parts = MjpegParts::WithLength;
    // The boundary as the Content-Type names it; cameras that write it with its "--" exist.
    std::string boundaryHeader = "myboundary";
};

struct CameraConfig {
    SimUser admin{"admin", "admin"};
    MjpegMode mjpeg;
    std::vector<SimUser> users;
    bool requireAuth = true; // without it, a request without credentials is an ordinary user
    // "/GetMyself.cgi" answers this for the administrator and the user's name for others.
    std::string adminLoginAnswer = "Administrator";
    std::string version = "506"; // "CamVer" of "/GetVer.cgi?VName=Camera"
    std::string versionText;     // whole answer of the version query; empty: built
    std::string capabilityText;  // whole answer of "/GetCapability.cgi"; empty: built
    unsigned resolutionMask = 0xFF;
    unsigned qualityMask = 0x1F;
    bool qualityLine = true;          // a built capability text carries a "Quality" line
    std::string name = "Camera";      // "/GetName.cgi"; printed in the pictures
    long long clockOffsetSeconds = 0; // camera clock minus the host's, set by "/SetTime.cgi"
    int timeZone = 0;                 // "TimeZone" of "/GetTime.cgi", minutes west of UTC
    CameraState state;
    int frameRate = 10;     // pictures per second of the push stream
    // Each stream numbers its pictures 0, 1, 2, ... as it sends them, instead of by the tick of
    // the camera's clock (which skips numbers while the camera runs late): a test that must
    // tell a picture the receiver lost from one the camera never sent asks for this.
    bool numberBySending = false;
    int motionPeriodMs = 0; // > 0: a motion trigger every so often
    int jpegQuality = 75;
    // The clock line and caption printed in the rendered pictures; a viewer that prints its own
    // overlay is easier to read without them.
    bool burnedInText = true;
    bool grey = false;    // one-component pictures
    int index6Width = 0;  // size of resolution index 6; 0: 704 x 576 for a version >= "506",
    int index6Height = 0; // else 1280 x 960
    // A street scene with a passer-by after each motion event instead of the test bars.
    bool scene = false;
    // When the motion counter last advanced; the scene's passer-by crosses after it.
    std::chrono::steady_clock::time_point lastMotion{};
    // Pictures served instead of the rendered ones (the resolution, grey and quality settings
    // and the picture faults that change a picture's size then do not apply); null: rendered.
    std::shared_ptr<const PictureFolder> pictureFolder;

    ServiceSettings services; // mail, PPPoE, modem, FTP and address settings
    CameraLog log;            // what happened on the camera, answered by "/GetLog.cgi"
    // Answers of further CGIs by path (without the query): such a path answers 200 with its
    // text to any signed-in user, before the camera's own handling of that path. Lets tests
    // serve the camera's other queries and pass-through requests and pin a command's answer;
    // the requests themselves are kept by SimCamera::requests().
    std::map<std::string, std::string> answers;
    Faults faults;
};

} // namespace vxsim
