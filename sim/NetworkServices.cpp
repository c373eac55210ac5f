// SPDX-License-Identifier: MIT
#include "NetworkServices.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <vector>

namespace vxsim::NetworkServices
{

namespace
{

using CameraCommands::Caller;
using CameraCommands::refused;
using CameraCommands::Result;
using Group = ServiceSettings::Group;

// A field's kind decides how parseGroup checks and stores its value and how answer prints it.
enum class Kind {
    Text,
    Secret,  // kept, answered only as "set" or "unset"
    Flag,    // "true" or "false"
    Check,   // present as "CHECK": answered "true"
    Address, // empty or a dotted IPv4 address
    IpWay,   // "dhcp" or "manually"
};

// The request name and the stored key can differ. In kMail, "PassWord" is stored as "Password"; in
// kPppoe, the same parameter is stored as "MailPassword".
struct Field {
    const char *param; // as the request names it
    const char *key;   // as the answer names it
    Kind kind;
};

using Fields = std::vector<Field>;

// Each table's order is the line order of its answer. It also lists every field a setting command
// replaces.
const Fields kMail = {
    {"MailServer", "MailServer", Kind::Text},     {"Sender", "Sender", Kind::Text},
    {"Receiver", "Receiver", Kind::Text},         {"PassWord", "Password", Kind::Secret},
    {"CheckFlag", "Authentication", Kind::Check}, {"Enable", "Enable", Kind::Flag}};

// The PPPoE group also carries mail settings. Their password and authentication use
// "Mail"-prefixed keys so they don't clash with PPPoE's own "Password".
const Fields kPppoe = {{"User", "User", Kind::Text},
                       {"Pass", "Password", Kind::Secret},
                       {"Mail", "Mail", Kind::Flag},
                       {"MailServer", "MailServer", Kind::Text},
                       {"Sender", "Sender", Kind::Text},
                       {"Receiver", "Receiver", Kind::Text},
                       {"PassWord", "MailPassword", Kind::Secret},
                       {"CheckFlag", "MailAuthentication", Kind::Check}};

const Fields kModem = {{"User", "User", Kind::Text},
                       {"Pass", "Password", Kind::Secret},
                       {"Phone", "Phone", Kind::Text}};

const Fields kFtp = {{"FtpServer", "FtpServer", Kind::Text},   {"User", "User", Kind::Text},
                     {"Pass", "Password", Kind::Secret},       {"Account", "Account", Kind::Text},
                     {"UploadPath", "UploadPath", Kind::Text}, {"Enable", "Enable", Kind::Flag}};

// IPWay accepts no empty value, so a kIp group can only be stored from a query that names it.
// setIp calls setGroup only in that case.
const Fields kIp = {{"IPWay", "IPWay", Kind::IpWay},       {"IP", "IP", Kind::Address},
                    {"Netmask", "Netmask", Kind::Address}, {"Gateway", "Gateway", Kind::Address},
                    {"DNS0", "DNS0", Kind::Address},       {"DNS1", "DNS1", Kind::Address},
                    {"DNS2", "DNS2", Kind::Address}};

bool isAddress(const std::string &text)
{
    if (text.empty())
        return true;
    const char *pos = text.data();
    const char *end = pos + text.size();
    for (int part = 0; part < 4; ++part) {
        // The post-increment consumes the dot before the next number is parsed.
        if (part > 0 && (pos == end || *pos++ != '.'))
            return false;
        unsigned value = 0;
        const auto [next, error] = std::from_chars(pos, end, value);
        // The digit-count test rejects "0001", even though its value is within range.
        if (error != std::errc() || next == pos || next - pos > 3 || value > 255)
            return false;
        pos = next;
    }
    return pos == end;
}

// The group a setting command gives, or nothing when a value is not acceptable.
std::optional<Group> parseGroup(const Fields &fields, const QueryParams &params)
{
    // The group starts empty, and every field in the table is written into it. A parameter the
    // query leaves out therefore becomes "" or "false" instead of keeping its old value.
    Group group;
    for (const Field &field : fields) {
        const std::string value = params.text(field.param).value_or("");
        // One unacceptable value rejects the whole command before anything is stored.
        if (!QueryParams::isPlainText(value))
            return std::nullopt;
        switch (field.kind) {
        case Kind::Text:
        case Kind::Secret:
            group[field.key] = value;
            break;
        case Kind::Flag:
            // An empty flag counts as "false", and any value other than "true" or "false" is
            // refused.
            if (!value.empty() && value != "true" && value != "false")
                return std::nullopt;
            group[field.key] = value == "true" ? "true" : "false";
            break;
        case Kind::Check:
            // Only the exact text "CHECK" counts as set. Any other value, "true" included, stores
            // "false".
            group[field.key] = value == "CHECK" ? "true" : "false";
            break;
        case Kind::Address:
            if (!isAddress(value))
                return std::nullopt;
            group[field.key] = value;
            break;
        case Kind::IpWay:
            // Unlike a flag, the address method has no empty default, so a missing or empty value
            // is refused.
            if (value != "dhcp" && value != "manually")
                return std::nullopt;
            group[field.key] = value;
            break;
        }
    }
    return group;
}

// Writes one "Key = value" line per field, in table order. A key that is missing from the group
// prints as an empty value.
std::string answer(const Fields &fields, const Group &group)
{
    std::string text;
    for (const Field &field : fields) {
        const auto it = group.find(field.key);
        const std::string value = it == group.end() ? "" : it->second;
        text += std::string(field.key) + " = ";
        // A secret's value never appears in an answer, only whether it is empty.
        if (field.kind == Kind::Secret)
            text += value.empty() ? "unset" : "set";
        else if (value.empty() && (field.kind == Kind::Flag || field.kind == Kind::Check))
            text += "false";
        else
            text += value;
        text += "\n";
    }
    return text;
}

std::string stateLine(bool connected)
{
    return connected ? "State = Connected\n" : "State = Disconnected\n";
}

// Stores a setting command's group; false when a value is not acceptable.
bool setGroup(const Fields &fields, const QueryParams &params, CameraConfig &config, Group &target)
{
    std::optional<Group> group = parseGroup(fields, params);
    if (!group)
        return false;
    // The change counter moves only when the new group differs, so repeating the same Set leaves
    // it alone.
    if (*group != target) {
        target = std::move(*group);
        CameraCommands::countChange(config.state);
    }
    return true;
}

Result ok()
{
    return Result{200, "OK\n"};
}

// Sets a group and logs it; "OK", or 400 for a value not acceptable.
Result setAndNote(const Fields &fields, const QueryParams &params, CameraConfig &config,
                  Group &target, const Caller &caller, const char *what)
{
    // A refused command writes nothing to the log. The note is added only after the group is
    // stored.
    if (!setGroup(fields, params, config, target))
        return refused(400);
    CameraCommands::note(config, caller, what);
    return ok();
}

// Sets the connection flag even if it already had that value, and logs every time. The change
// counter is left untouched.
Result connect(bool &state, bool connected, CameraConfig &config, const Caller &caller,
               const char *what)
{
    state = connected;
    CameraCommands::note(config, caller, what);
    return ok();
}

Result pppoe(const QueryParams &params, CameraConfig &config, const Caller &caller)
{
    ServiceSettings &s = config.services;
    const std::string action = params.text("Action").value_or("");
    if (action == "GetSetting")
        return Result{200, answer(kPppoe, s.pppoe) + stateLine(s.pppoeConnected)};
    if (action == "Set")
        return setAndNote(kPppoe, params, config, s.pppoe, caller, "set PPPoE");
    if (action == "Disconnect")
        return connect(s.pppoeConnected, false, config, caller, "disconnected PPPoE");
    // A missing or unknown Action is answered with 400.
    if (action != "Connect")
        return refused(400);
    // A Connect carrying "Phone" replaces the modem group from this query and marks the modem
    // connected. The PPPoE group and its state stay as they were.
    if (params.has("Phone")) {
        if (!setGroup(kModem, params, config, s.modem))
            return refused(400);
        return connect(s.modemConnected, true, config, caller, "dialled the modem");
    }
    // A plain Connect replaces the whole PPPoE group, mail fields included, before it connects.
    if (!setGroup(kPppoe, params, config, s.pppoe))
        return refused(400);
    return connect(s.pppoeConnected, true, config, caller, "connected PPPoE");
}

std::optional<Result> modem(const std::string &path, const QueryParams &params,
                            CameraConfig &config, const Caller &caller)
{
    ServiceSettings &s = config.services;
    const std::string action = params.text("Action").value_or("");
    // The cameras take the modem settings at "/Modem.cig", the other actions at "/Modem.cgi".
    if (path == "/Modem.cig")
        return action == "Set" ? setAndNote(kModem, params, config, s.modem, caller, "set modem")
                               : refused(400);
    // "/Modem.cgi" only answers GetInfo and Disconnect. The modem is dialled through "/PPPoE.cgi".
    if (action == "GetInfo")
        return Result{200, answer(kModem, s.modem) + stateLine(s.modemConnected)};
    if (action == "Disconnect")
        return connect(s.modemConnected, false, config, caller, "hung up the modem");
    return refused(400);
}

Result setIp(const QueryParams &params, CameraConfig &config, const Caller &caller)
{
    const std::optional<std::string> name = params.text("CameraName");
    // The name is checked before anything is stored, so a bad name also leaves the address
    // settings untouched.
    if (name && !QueryParams::isPlainText(*name))
        return refused(400);
    if (params.has("IPWay")) {
        // A refused address group returns before the rename below, so neither setting changes.
        if (!setGroup(kIp, params, config, config.services.ip))
            return refused(400);
        CameraCommands::note(config, caller, "set the address");
    }
    // Renaming happens only for a different name. It advances nameCounter modulo 100, so 99
    // becomes 0, and does not count a change through countChange.
    if (name && *name != config.name) {
        config.name = *name;
        config.state.nameCounter = (config.state.nameCounter + 1) % 100;
        CameraCommands::note(config, caller, "renamed the camera to " + *name);
    }
    return ok();
}

Result sendMail(const QueryParams &params, CameraConfig &config, const Caller &caller)
{
    const std::string receiver = params.text("Receiver").value_or("");
    const std::string subject = params.text("Subject").value_or("");
    // A receiver is required, but the subject may be empty.
    if (receiver.empty() || !QueryParams::isPlainText(receiver) ||
        !QueryParams::isPlainText(subject))
        return refused(400);
    CameraCommands::note(config, caller, "sent mail to " + receiver + ": " + subject);
    return ok();
}

} // namespace

std::optional<Result> run(const std::string &path, const QueryParams &params, CameraConfig &config,
                          const Caller &caller)
{
    static const char *const kPaths[] = {
        "/SetMail.cgi", "/GetMail.cgi", "/SendMail.cgi", "/PPPoE.cgi", "/Modem.cig",
        "/Modem.cgi",   "/SetFtp.cgi",  "/GetFtp.cgi",   "/SetIP.cgi", "/GetIP.cgi"};
    // Paths are recognised before the caller is checked. An unknown path yields nothing for any
    // caller, while a known one yields 401 for a non-administrator.
    if (std::find(std::begin(kPaths), std::end(kPaths), path) == std::end(kPaths))
        return std::nullopt;
    // Placed ahead of the administrator test, so any caller may log a mail.
    if (path == "/SendMail.cgi")
        return sendMail(params, config, caller);
    if (!caller.administrator)
        return refused(401);
    ServiceSettings &s = config.services;
    if (path == "/SetMail.cgi")
        return setAndNote(kMail, params, config, s.mail, caller, "set mail");
    if (path == "/GetMail.cgi")
        return Result{200, answer(kMail, s.mail)};
    if (path == "/PPPoE.cgi")
        return pppoe(params, config, caller);
    if (path == "/SetFtp.cgi")
        return setAndNote(kFtp, params, config, s.ftp, caller, "set FTP");
    if (path == "/GetFtp.cgi")
        return Result{200, answer(kFtp, s.ftp)};
    if (path == "/SetIP.cgi")
        return setIp(params, config, caller);
    if (path == "/GetIP.cgi")
        return Result{200, answer(kIp, s.ip)};
    // Only "/Modem.cig" and "/Modem.cgi" reach this point.
    return modem(path, params, config, caller);
}

} // namespace vxsim::NetworkServices
