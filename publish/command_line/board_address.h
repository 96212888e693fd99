// File: command_line/board_address.h
//
// The addresses a visitor calls the board at (--address), which the front
// page gives as links: a telnet, ssh or rlogin URL of the board's host, or
// the https URL of a web terminal.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace publish {

// Why `url` is no address of the board, for a usage error; nothing when it
// is one: "telnet://", "ssh://" or "rlogin://" and a host (a name, an IPv4
// address or a bracketed IPv6 one), with an optional user before it and
// port after it, and no more than a closing "/"; or "https://", a host,
// an optional port and any path, query and fragment. Only the characters
// a URL may hold as they are, and no password.
std::optional<std::string> address_problem(std::string_view url);

}  // namespace publish
