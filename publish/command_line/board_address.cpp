// The addresses a visitor calls the board at.
#include "command_line/board_address.h"

#include <algorithm>
#include <array>

namespace publish {
namespace {

bool is_letter_or_digit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether `text` is written only in `allowed` (and letters and digits),
// each '%' followed by two hexadecimal digits.
bool written_in(std::string_view text, std::string_view allowed) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '%') {
      if (at + 2 >= text.size() || !is_hex_digit(text[at + 1]) || !is_hex_digit(text[at + 2])) {
        return false;
      }
      at += 2;
    } else if (!is_letter_or_digit(c) && allowed.find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

// A host name of labels of letters, digits and inner hyphens.
bool is_host_name(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = host.find('.', start);
    const std::string_view label =
        host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-' ||
        !std::all_of(label.begin(), label.end(),
                     [](char c) { return is_letter_or_digit(c) || c == '-'; })) {
      // A name may end with the root's dot.
      return label.empty() && dot == std::string_view::npos && start > 0;
    }
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

bool is_ipv6_literal(std::string_view host) {
  if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
  const std::string_view inner = host.substr(1, host.size() - 2);
  return inner.find(':') != std::string_view::npos &&
         std::all_of(inner.begin(), inner.end(),
                     [](char c) { return is_hex_digit(c) || c == ':' || c == '.'; });
}

bool is_port(std::string_view port) {
  if (port.empty() || port.size() > 5 ||
      !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  long number = 0;
  for (const char digit : port) number = number * 10 + (digit - '0');
  return number >= 1 && number <= 65535;
}

// RFC 3986's unreserved characters and sub-delimiters, beside letters and
// digits.
constexpr std::string_view unreserved_and_sub_delims = "-._~!$&'()*+,;=";

}  // namespace

std::optional<std::string> address_problem(std::string_view url) {
  constexpr std::array<std::string_view, 4> schemes = {"telnet://", "ssh://", "rlogin://",
                                                       "https://"};
  const auto scheme = std::find_if(schemes.begin(), schemes.end(),
                                   [&](std::string_view s) { return url.starts_with(s); });
  if (scheme == schemes.end()) {
    return "--address needs a telnet://, ssh://, rlogin:// or https:// URL, not '" +
           std::string(url) + "'";
  }
  const bool web = *scheme == "https://";
  const std::string_view rest = url.substr(scheme->size());
  const std::size_t authority_end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authority_end);
  const std::string_view after =
      authority_end == std::string_view::npos ? std::string_view() : rest.substr(authority_end);
  const auto said = [&](const std::string& why) {
    return "--address '" + std::string(url) + "' " + why;
  };
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    const std::string_view user = authority.substr(0, at);
    if (user.find(':') != std::string_view::npos) {
      return said("holds a password: a page shows it to every visitor");
    }
    if (user.empty() || !written_in(user, unreserved_and_sub_delims)) {
      return said("names no user before its '@' that a URL can hold");
    }
    authority.remove_prefix(at + 1);
  }
  std::string_view host = authority;
  const std::size_t colon = authority.rfind(':');
  if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
    host = authority.substr(0, colon);
    if (!is_port(authority.substr(colon + 1))) {
      return said("needs a port from 1 to 65535 after its ':'");
    }
  }
  if (!is_host_name(host) && !is_ipv6_literal(host)) {
    return said("names no host (a name such as bbs.example.org, or an address)");
  }
  if (!web && !after.empty() && after != "/") {
    return said("may end with the host and port: a " +
                std::string(scheme->substr(0, scheme->size() - 3)) + " URL has no path");
  }
  if (web && !written_in(after, std::string(unreserved_and_sub_delims) + ":@/?#")) {
    return said("holds characters a URL cannot hold as they are (write them as %XX)");
  }
  return std::nullopt;
}

}  // namespace publish
