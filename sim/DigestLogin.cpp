// SPDX-License-Identifier: MIT
#include "DigestLogin.h"

#include "Md5.h"

#include <map>

namespace vxsim::DigestLogin
{

namespace
{

// The name="value" and name=value pairs after "Digest ".
std::map<std::string, std::string> parameters(std::string_view text)
{
    // Skips spaces and commas, takes the name up to '='. The value runs to the next '"' (no
    // escapes) when quoted, else up to the next comma. Parsing stops, keeping earlier pairs, at a
    // name with no '=' or an unclosed quote. A later duplicate name overwrites the earlier one.
    // Example: `username="ann", nc=00000001` gives username=ann and nc=00000001.
    std::map<std::string, std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && (text[at] == ' ' || text[at] == ','))
            ++at;
        const size_t equals = text.find('=', at);
        if (equals == std::string_view::npos)
            break;
        std::string name(text.substr(at, equals - at));
        at = equals + 1;
        std::string value;
        if (at < text.size() && text[at] == '"') {
            const size_t close = text.find('"', at + 1);
            if (close == std::string_view::npos)
                break;
            value = std::string(text.substr(at + 1, close - at - 1));
            at = close + 1;
        } else {
            const size_t comma = text.find(',', at);
            value = std::string(
                text.substr(at, comma == std::string_view::npos ? text.size() - at : comma - at));
            at = comma == std::string_view::npos ? text.size() : comma;
        }
        out[name] = value;
    }
    return out;
}

// The administrator is matched first, so an ordinary account with the administrator's name is
// never used.
std::optional<std::string> passwordOf(const CameraConfig &config, const std::string &user)
{
    if (user == config.admin.name)
        return config.admin.password;
    for (const SimUser &account : config.users)
        if (account.name == user)
            return account.password;
    return std::nullopt;
}

} // namespace

std::string challenge()
{
    return std::string("WWW-Authenticate: Digest realm=\"") + kRealm +
           "\", qop=\"auth\", nonce=\"" + kNonce + "\", algorithm=MD5\r\n";
}

std::optional<std::string> check(const HttpExchange::Request &request, const CameraConfig &config)
{
    constexpr std::string_view kScheme = "Digest ";
    const std::string_view header(request.authorization);
    // The scheme prefix is compared case-sensitively, including its trailing space.
    if (header.substr(0, kScheme.size()) != kScheme)
        return std::nullopt;
    // Left non-const because operator[] is used below and inserts an empty value for a missing
    // parameter. A request without qop thus reads "" and takes the short formula.
    auto p = parameters(header.substr(kScheme.size()));
    // The uri must equal the path, plus "?" and the query when there is one, byte for byte, with
    // no decoding.
    const std::string target =
        request.query.empty() ? request.path : request.path + "?" + request.query;
    if (p["realm"] != kRealm || p["nonce"] != kNonce || p["uri"] != target)
        return std::nullopt;
    const auto password = passwordOf(config, p["username"]);
    if (!password)
        return std::nullopt;
    const std::string ha1 = md5Hex(p["username"] + ":" + kRealm + ":" + *password);
    const std::string ha2 = md5Hex(request.method + ":" + p["uri"]);
    // With qop "auth", the client's nc and cnonce enter the hash as sent. Any other qop value,
    // including none, uses the form HA1:nonce:HA2.
    const std::string expected =
        p["qop"] == "auth"
            ? md5Hex(ha1 + ":" + kNonce + ":" + p["nc"] + ":" + p["cnonce"] + ":auth:" + ha2)
            : md5Hex(ha1 + ":" + kNonce + ":" + ha2);
    // A plain string comparison with the computed hex digest.
    if (p["response"] != expected)
        return std::nullopt;
    return p["username"];
}

} // namespace vxsim::DigestLogin
