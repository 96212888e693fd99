// The names of a listing's pages.
#include "site/listing_pages.h"

#include <charconv>

namespace publish {
namespace {

// "user.htm" as "user" and ".htm".
std::pair<std::string_view, std::string_view> stem_and_end(std::string_view first_page) {
  const std::size_t dot = first_page.rfind('.');
  if (dot == std::string_view::npos) return {first_page, {}};
  return {first_page.substr(0, dot), first_page.substr(dot)};
}

}  // namespace

std::string page_file_name(std::string_view first_page, std::size_t number) {
  if (number <= 1) return std::string(first_page);
  const auto [stem, end] = stem_and_end(first_page);
  return std::string(stem) + "-" + std::to_string(number) + std::string(end);
}

std::optional<std::size_t> later_page_number(std::string_view first_page, std::string_view name) {
  const auto [stem, end] = stem_and_end(first_page);
  if (name.size() <= stem.size() + 1 + end.size() || !name.starts_with(stem) ||
      name[stem.size()] != '-' || !name.ends_with(end)) {
    return std::nullopt;
  }
  const std::string_view digits =
      name.substr(stem.size() + 1, name.size() - stem.size() - 1 - end.size());
  // As page_file_name writes it: no sign, no leading zero, at least 2.
  if (digits.empty() || digits.front() == '0') return std::nullopt;
  std::size_t number = 0;
  const auto [at, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || at != digits.data() + digits.size() || number < 2) {
    return std::nullopt;
  }
  return number;
}

}  // namespace publish
