// SPDX-License-Identifier: MIT
#pragma once

#include "CameraCommands.h"
#include "QueryParams.h"

#include <optional>
#include <string>

namespace vxsim::NetworkServices
{

// The mail, PPPoE, modem, FTP and address CGIs against the camera's ServiceSettings; nothing
// for another path. All but "/SendMail.cgi" need the administrator.
//
// A setting command replaces its whole group (a field it leaves out becomes empty or false)
// and answers "OK"; its query answers one "Key = value" line per field in a fixed order, a
// password as "set" or "unset". "/PPPoE.cgi?Action=Connect" dials the modem instead when it
// carries a "Phone" (the control dials through that CGI); the connect and disconnect actions
// change the state that "GetSetting" and "/Modem.cgi?Action=GetInfo" answer as "State".
// "/SendMail.cgi" sends nothing: the camera only logs the mail. "/SetIP.cgi" also sets the
// camera name; it changes the address settings only when it carries "IPWay".
std::optional<CameraCommands::Result> run(const std::string &path, const QueryParams &params,
                                          CameraConfig &config,
                                          const CameraCommands::Caller &caller);

} // namespace vxsim::NetworkServices
