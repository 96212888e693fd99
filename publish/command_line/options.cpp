// The command line of quorix-publish.
#include "command_line/options.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

#include "command_line/board_address.h"
#include "site/listing_pages.h"
#include "site/page_readings.h"
#include "site/run_clock.h"

namespace publish {
namespace {

Options usage_error(std::string problem) {
  Options options;
  options.action = Options::Action::usage_error;
  options.problem = std::move(problem);
  return options;
}

std::string known_code_page_names() {
  std::string names;
  for (const CodePage& page : known_code_pages()) {
    names += names.empty() ? "" : ", ";
    names += page.name;
  }
  return names;
}

// Whether `argument` is the option `name`, alone or as "name=value".
bool names_option(std::string_view argument, std::string_view name) {
  return argument.starts_with(name) &&
         (argument.size() == name.size() || argument[name.size()] == '=');
}

// The value of the option in `argument`: after its '=', or else the next
// argument, which `at` then moves past. Nothing when there is none.
std::optional<std::string> option_value(std::string_view argument,
                                        std::span<const report::platform::Path> arguments,
                                        std::size_t& at) {
  if (const auto equals = argument.find('='); equals != std::string_view::npos) {
    return std::string(argument.substr(equals + 1));
  }
  if (at + 1 >= arguments.size()) return std::nullopt;
  return report::platform::printable(arguments[++at]);
}

// The path in the option in `argument`, `arguments[at]`, exactly as given:
// after its '=', or else the next argument, which `at` then moves past.
std::optional<report::platform::Path> option_path(std::string_view argument,
                                                  std::span<const report::platform::Path> arguments,
                                                  std::size_t& at) {
  // The option's name is ASCII: its '=' is where it is in the text.
  if (const auto equals = argument.find('='); equals != std::string_view::npos) {
    return arguments[at].substr(equals + 1);
  }
  if (at + 1 >= arguments.size()) return std::nullopt;
  return arguments[++at];
}

// Whether `text` is a name a page can show as it is: UTF-8, and no control
// characters.
bool is_page_text(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x20 || lead == 0x7F) return false;
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    if (length == 0 || at + length > text.size()) return false;
    for (std::size_t next = at + 1; next < at + length; ++next) {
      if ((static_cast<unsigned char>(text[next]) & 0xC0) != 0x80) return false;
    }
    // Overlong forms, UTF-16 surrogates and code points past U+10FFFF.
    const auto second = length > 1 ? static_cast<unsigned char>(text[at + 1]) : 0x80;
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)) {
      return false;
    }
    at += length;
  }
  return true;
}

// A wait given in seconds, whole or with up to three decimals ("2", "0.25"),
// no longer than `longest`; nothing for any other text.
std::optional<std::chrono::milliseconds> parsed_seconds(std::string_view text,
                                                        std::chrono::milliseconds longest) {
  constexpr std::size_t most_digits = 9;
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view decimals =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  const auto all_digits = [](std::string_view digits) {
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (whole.empty() || whole.size() > most_digits || !all_digits(whole) ||
      (point != std::string_view::npos && (decimals.empty() || decimals.size() > 3)) ||
      !all_digits(decimals)) {
    return std::nullopt;
  }
  long long milliseconds = 0;
  for (const char digit : whole) milliseconds = milliseconds * 10 + (digit - '0');
  long long scale = 100;
  milliseconds *= 1000;
  for (const char digit : decimals) {
    milliseconds += (digit - '0') * scale;
    scale /= 10;
  }
  if (milliseconds > longest.count()) return std::nullopt;
  return std::chrono::milliseconds(milliseconds);
}

// A wait as --help says it: "2", "600".
std::string in_seconds(std::chrono::milliseconds wait) {
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(wait).count());
}

}  // namespace

Options parse_arguments(std::span<const report::platform::Path> arguments) {
  Options options;
  std::vector<report::platform::Path> operands;
  bool utf8 = false;
  bool raw = false;
  const CodePage* code_page = nullptr;
  bool options_ended = false;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    // Options are ASCII; a path stays as it was given.
    const std::string text = report::platform::printable(arguments[at]);
    const std::string_view argument = text;
    if (options_ended || argument == "-" || !argument.starts_with('-')) {
      operands.push_back(arguments[at]);
      continue;
    }
    if (argument == "--") {
      options_ended = true;
    } else if (argument == "--help" || argument == "-h") {
      options.action = Options::Action::show_help;
      return options;
    } else if (argument == "--version") {
      options.action = Options::Action::show_version;
      return options;
    } else if (argument == "--utf8") {
      utf8 = true;
    } else if (argument == "--raw") {
      raw = true;
    } else if (argument == "--classic") {
      options.classic = true;
    } else if (argument == "--security-levels") {
      options.security_levels = true;
    } else if (names_option(argument, "--address")) {
      const auto url = option_value(argument, arguments, at);
      if (!url) return usage_error("--address needs a URL");
      if (auto problem = address_problem(*url)) return usage_error(std::move(*problem));
      options.addresses.push_back(*url);
    } else if (argument == "--all-users") {
      options.all_users = true;
    } else if (argument == "--no-front-page") {
      options.front_page = false;
    } else if (names_option(argument, "--board")) {
      const auto name = option_value(argument, arguments, at);
      if (!name || name->empty()) return usage_error("--board needs the board's name");
      if (!is_page_text(*name)) {
        return usage_error("--board needs a name in UTF-8 without control characters");
      }
      options.board = *name;
    } else if (names_option(argument, "--settle-time") || names_option(argument, "--lock-wait")) {
      const bool settle = names_option(argument, "--settle-time");
      const std::string option = settle ? "--settle-time" : "--lock-wait";
      const std::chrono::milliseconds longest = settle ? longest_settle_time : longest_lock_wait;
      const auto value = option_value(argument, arguments, at);
      const auto wait = value ? parsed_seconds(*value, longest) : std::nullopt;
      if (!wait) {
        return usage_error(option + " needs a number of seconds from 0 to " + in_seconds(longest) +
                           (value ? ", not '" + *value + "'" : std::string()));
      }
      (settle ? options.settle_time : options.lock_wait) = *wait;
    } else if (names_option(argument, "--now")) {
      const auto value = option_value(argument, arguments, at);
      const auto moment = value ? parsed_moment(*value) : std::nullopt;
      if (!moment) {
        return usage_error(
            "--now needs a local time as YYYY-MM-DD HH:MM:SS, and its UTC "
            "offset as +HH:MM or -HH:MM if not this machine's" +
            (value ? ", not '" + *value + "'" : std::string()));
      }
      options.now = moment;
    } else if (names_option(argument, "--system-folder")) {
      const auto folder = option_path(argument, arguments, at);
      if (!folder || folder->empty()) return usage_error("--system-folder needs the BBS's folder");
      options.system_folder = *folder;
    } else if (names_option(argument, "--unconfirmed-after")) {
      const auto value = option_value(argument, arguments, at);
      unsigned long long minutes = 0;
      const auto [end, error] =
          value ? std::from_chars(value->data(), value->data() + value->size(), minutes)
                : std::from_chars_result{nullptr, std::errc::invalid_argument};
      if (!value || value->empty() || error != std::errc() ||
          end != value->data() + value->size() || minutes == 0 ||
          minutes > static_cast<unsigned long long>(longest_unconfirmed_after.count())) {
        return usage_error("--unconfirmed-after needs a whole number of minutes from 1 to " +
                           std::to_string(longest_unconfirmed_after.count()) +
                           (value ? ", not '" + *value + "'" : std::string()));
      }
      options.unconfirmed_after = std::chrono::minutes(minutes);
    } else if (names_option(argument, "--codepage")) {
      const auto name = option_value(argument, arguments, at);
      if (!name) return usage_error("--codepage needs a code page name");
      code_page = find_code_page(*name);
      if (code_page == nullptr) {
        return usage_error("unknown code page '" + *name + "' (known: " + known_code_page_names() +
                           ")");
      }
    } else if (names_option(argument, "--calls")) {
      const auto value = option_value(argument, arguments, at);
      if (!value) return usage_error("--calls needs a number of calls");
      const std::string& count = *value;
      const auto [end, error] =
          std::from_chars(count.data(), count.data() + count.size(), options.calls);
      if (count.empty() || error != std::errc() || end != count.data() + count.size() ||
          options.calls == 0) {
        return usage_error("--calls needs a whole number of calls, at least 1, not '" + count +
                           "'");
      }
    } else {
      return usage_error("unknown option '" + std::string(argument) + "'");
    }
  }
  if (operands.size() != 3) {
    return usage_error(operands.size() < 3 ? "too few arguments" : "too many arguments");
  }
#ifdef _WIN32
  // No Windows name holds a double quote: one at a path's end is the quote
  // that "C:\web\bbs\" was meant to close, kept by the backslash before it.
  for (const report::platform::Path& operand : operands) {
    const std::string path = report::platform::printable(operand);
    if (path.ends_with('"')) {
      return usage_error("the path '" + path +
                         "' ends in a double quote: a backslash just before a closing quote "
                         "keeps the quote (drop the last backslash: \"C:\\web\\bbs\")");
    }
  }
#endif
  options.user_file = operands[0];
  options.callers_log = operands[1];
  options.web_folder = operands[2];
  if (raw && (utf8 || code_page != nullptr)) {
    return usage_error("--raw keeps the board's bytes; it cannot go with --utf8 or --codepage");
  }
  if (!raw && code_page == nullptr) code_page = &default_code_page();
  // The board's bytes as stored are the report programs' pages.
  if (raw) options.classic = true;
  options.code_page = code_page;
  return options;
}

std::string help_text() {
  std::string text =
      "Usage: quorix-publish [OPTION]... USER_FILE CALLERS_LOG WEB_FOLDER\n"
      "Publish the board's site of a Maximus BBS into WEB_FOLDER: the User\n"
      "Listing (user.htm), the Callers Log (callers.htm) and the board's front\n"
      "page (index.htm), made from them, in one look a phone reads too. Each\n"
      "page is written under a new name in the folder and renamed over the old\n"
      "page, so a visitor sees the old page or the new one, never a part. The\n"
      "pages are in UTF-8, converted from the board's code page. Users who\n"
      "asked the BBS not to be listed, and deleted users, are left out of the\n"
      "User Listing, sorted by name. The Callers Log, newest call first, shows\n"
      "only the calls of users on the User Listing: a call whose name is a\n"
      "listed user's name or alias, in any case, and no hidden or deleted\n"
      "user's. A listing of more than " +
      std::to_string(rows_per_page) + " rows takes pages of " + std::to_string(rows_per_page) +
      " (user.htm,\n"
      "user-2.htm, ...). The user file may be of either layout: the 460-byte\n"
      "records of the DOS, OS/2 and Windows builds or the 468-byte ones of the\n"
      "Unix port.\n"
      "\n"
      "  --board NAME      the board's name, heading every page (default BBS)\n"
      "  --address URL     where visitors call the board, a link at the top of\n"
      "                    the front page; once for each: telnet://HOST:PORT,\n"
      "                    ssh://[USER@]HOST[:PORT], rlogin://HOST, or the\n"
      "                    https:// URL of a web terminal\n"
      "  --security-levels show each user's security level on the User Listing\n"
      "  --calls N         show only the last N calls\n"
      "  --all-users       list every user and every call, as ROSTRIX and CALTRIX\n"
      "  --classic         make the listings as ROSTRIX and CALTRIX make them\n"
      "                    (in UTF-8); the front page stays the site's\n"
      "  --codepage NAME   the board's code page (default " +
      std::string(default_code_page_name) +
      ")\n"
      "  --utf8            UTF-8 pages (the default)\n"
      "  --raw             the board's bytes as stored, no character set declared:\n"
      "                    the pages of ROSTRIX and CALTRIX (implies --classic)\n"
      "  --no-front-page   leave index.htm alone: no front page\n"
      "  --system-folder DIR  the BBS's system folder (that of its max.prm): the\n"
      "                    front page says who is on line at each node and the\n"
      "                    board's totals, from the files the BBS keeps there\n"
      "  --unconfirmed-after MINUTES  a caller on line for longer is shown as\n"
      "                    not confirmed, as a node killed on line seems on\n"
      "                    line still (1 to " +
      std::to_string(longest_unconfirmed_after.count()) + "; default " +
      std::to_string(default_unconfirmed_after.count()) +
      ")\n"
      "  --settle-time S   read each data file again S seconds after its first\n"
      "                    reading, and publish only when both found the same\n"
      "                    bytes (0 to " +
      in_seconds(longest_settle_time) + ", decimals allowed; default " +
      in_seconds(default_settle_time) +
      ")\n"
      "  --lock-wait S     wait up to S seconds for another run publishing into\n"
      "                    the folder (0 to " +
      in_seconds(longest_lock_wait) + "; default " + in_seconds(default_lock_wait) +
      ")\n"
      "  --now 'YYYY-MM-DD HH:MM:SS[+HH:MM]'  the local time the pages carry,\n"
      "                    with its UTC offset when not this machine's, for\n"
      "                    reproducible pages (default: the clock's)\n"
      "  --help            show this help and exit\n"
      "  --version         show the version and exit\n"
      "  --                end the options (for a path that starts with '-')\n"
      "\n"
      "Known code pages:\n";
  for (const CodePage& page : known_code_pages()) {
    // Names are padded to one column; a longer one still gets a space.
    constexpr std::size_t name_column = 9;
    text += "  " + std::string(page.name) +
            std::string(std::max<std::size_t>(name_column, page.name.size() + 1) - page.name.size(),
                        ' ') +
            std::string(page.description) + "\n";
  }
  text +=
      "\n"
      "The front page gives the board's addresses, and shows the users listed,\n"
      "their calls in the log, in the last 24 hours and 7 days, the last " +
      std::to_string(last_calls_kept) +
      "\n"
      "callers and charts of the calls per day and by hour. It is kept from\n"
      "yesterday whenever a listing is. An index.htm that quorix-publish did\n"
      "not make, of this account or root, is the operator's own: it is left\n"
      "alone, as with --no-front-page, and nothing is said of it (the listings\n"
      "still lead to it); one of any other account is left alone too, and said\n"
      "(exit 1).\n"
      "\n"
      "Says nothing when every page was published. Exit status: 0 when every\n"
      "page was published, 1 when a page was not (yesterday's stays; the\n"
      "reason is on standard error), 2 when the command line is wrong.\n"
      "Every data file is read twice, the settle time apart, and its page\n"
      "published only when both readings found the same bytes, size and times;\n"
      "a file that keeps changing for " +
      in_seconds(default_settle_time * settle_times_waited) + " seconds (" +
      std::to_string(settle_times_waited) +
      " settle times) keeps\n"
      "yesterday's page. A settle time of 0 reads the file again at once: it\n"
      "still catches a change during the reading, not a writer that pauses\n"
      "between two pieces of one version.\n";
  return text;
}

}  // namespace publish
