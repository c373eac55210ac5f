// SPDX-License-Identifier: MIT
#include "CameraAccounts.h"

#include <algorithm>

namespace vxsim::CameraAccounts
{

namespace
{

using CameraCommands::Caller;
using CameraCommands::refused;
using CameraCommands::Result;

// An ordinary caller is answered from his own sign-in name, not from config, so he sees one line;
// the administrator gets his own line and then every ordinary account in stored order.
std::string usersText(const CameraConfig &config, const Caller &caller)
{
    if (!caller.administrator)
        return "User = " + caller.user + "\n";
    std::string text = "Administrator = " + config.admin.name + "\n";
    for (const SimUser &user : config.users)
        text += "User = " + user.name + "\n";
    return text;
}

// A name the camera can sign in with: Basic credentials end the name at the first colon.
bool isUsableName(const std::string &name)
{
    return !name.empty() && QueryParams::isPlainText(name) && name.find(':') == std::string::npos;
}

// Exact, case-sensitive match on the first account with that name; end() when there is none.
std::vector<SimUser>::iterator findUser(CameraConfig &config, const std::string &name)
{
    return std::find_if(config.users.begin(), config.users.end(),
                        [&](const SimUser &u) { return u.name == name; });
}

Result setUser(const QueryParams &params, CameraConfig &config, const Caller &caller)
{
    const std::string name = params.text("User").value_or("");
    // The ownership check comes before the parameter check: ordinary user bob asking for
    // User=alice gets 401, not 400, and a missing User becomes the empty name, which also gets him
    // 401.
    if (!caller.administrator && (caller.user.empty() || name != caller.user))
        return refused(401);
    const std::optional<std::string> password = params.text("Pass");
    // An empty password would leave the account open to anyone who knows its name.
    if (!isUsableName(name) || !password || password->empty() ||
        !QueryParams::isPlainText(*password))
        return refused(400);
    // Refused even to the administrator, so his account never becomes an ordinary one.
    if (name == config.admin.name)
        return refused(403);
    const auto existing = findUser(config, name);
    if (existing != config.users.end()) {
        // Setting the same password again counts no change, but the request is still logged.
        if (existing->password != *password) {
            existing->password = *password;
            CameraCommands::countChange(config.state);
        }
        CameraCommands::note(config, caller, "changed the password of user " + name);
    } else {
        // The limit applies only to new accounts; existing ones can still change their password
        // when all 16 are in use.
        if (config.users.size() >= kMaxUsers)
            return refused(409);
        config.users.push_back({name, *password});
        CameraCommands::countChange(config.state);
        CameraCommands::note(config, caller, "added user " + name);
    }
    return Result{200, usersText(config, caller)};
}

Result delUser(const QueryParams &params, CameraConfig &config, const Caller &caller)
{
    if (!caller.administrator)
        return refused(401);
    const std::optional<std::string> name = params.text("User");
    if (!name || name->empty())
        return refused(400);
    // Refusals come in this order: 401 for non-administrators, 400 without a name, 403 for the
    // administrator's name, 404 for an unknown name.
    if (*name == config.admin.name)
        return refused(403);
    const auto existing = findUser(config, *name);
    if (existing == config.users.end())
        return refused(404);
    // The logged name comes from the query, not from the erased element, so it stays valid after
    // erase.
    config.users.erase(existing);
    CameraCommands::countChange(config.state);
    CameraCommands::note(config, caller, "deleted user " + *name);
    return Result{200, usersText(config, caller)};
}

} // namespace

std::optional<Result> run(const std::string &path, const QueryParams &params, CameraConfig &config,
                          const Caller &caller)
{
    // Only the administrator may list the accounts; an ordinary user sees his own line only as the
    // answer to SetUser.
    if (path == "/GetUser.cgi")
        return caller.administrator ? Result{200, usersText(config, caller)} : refused(401);
    if (path == "/SetUser.cgi")
        return setUser(params, config, caller);
    if (path == "/DelUser.cgi")
        return delUser(params, config, caller);
    // nullopt means the path is not an account command, so the caller goes on to other handlers.
    return std::nullopt;
}

} // namespace vxsim::CameraAccounts
