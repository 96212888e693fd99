// A record's text field written as a cell's value, as the rows write it:
// from the field as decoded (report::RecordText), through a row.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "report_support.h"
#include "test_support.h"

namespace {

using testing_support::render;

// A record's text field as the programs hold it, `text` at its start.
template <std::size_t Width>
std::unique_ptr<report::RecordText<Width>> record_text(const std::string& text) {
  auto field = std::make_unique<report::RecordText<Width>>();
  std::copy(text.begin(), text.end(), field->stored().begin());
  return field;
}

// The value of a record's text field `Width` bytes wide holding `text`, as a
// row writes it through a buffer of `buffer_size` bytes.
template <std::size_t Width>
std::string cell_value(const std::string& text,
                       std::size_t buffer_size = report::PageWriter::default_buffer_size) {
  const auto field = record_text<Width>(text);
  return render(
      [&](report::PageWriter& page) { report::write_row(page, report::row::Text{*field}); },
      buffer_size);
}

TEST(TextCellValue, WritesTheTextUpToTheFirstNul) {
  struct Case {
    std::string field;
    std::string stored;
    const char* why;
  };
  const std::string full(36, 'F');
  const Case cases[] = {
      {"", "", "empty value writes nothing"},
      {std::string("Bob\0Alice", 9), "Bob", "bytes after the NUL mean nothing"},
      {full, full, "no NUL: the whole field"},
      {std::string("A&B<c>\0<", 8), "A&amp;B&lt;c&gt;", "markup escaped, stops at NUL"},
      {"<<&&>>", "&lt;&lt;&amp;&amp;&gt;&gt;", "only markup bytes"},
      {"two\nlines", "two\r\nlines", "LF stored as CR LF"},
      {"dos\r\nline", "dos\r\r\nline", "CR kept, so CR LF becomes CR CR LF"},
      {"\x82t\x82 \x1A\xFF", "\x82t\x82 \x1A\xFF", "high bytes and ^Z unchanged"},
      {"\"quoted\" 'text'", "\"quoted\" 'text'", "quotes unchanged"},
  };
  for (const auto& c : cases) {
    for (const std::size_t buffer_size : testing_support::tested_buffer_sizes) {
      SCOPED_TRACE(testing::Message() << c.why << ", buffer of " << buffer_size);
      EXPECT_EQ(cell_value<36>(c.field, buffer_size), c.stored);
    }
  }
}

// A record's text field filled to its last byte, the last a '&': all of it
// is the value, and nothing past it shows.
template <std::size_t Width>
void expect_full_field_whole() {
  std::string text;
  for (std::size_t i = 0; i + 1 < Width; ++i) text += static_cast<char>('a' + i % 26);
  const std::string stored = text + "&amp;";
  text += '&';
  SCOPED_TRACE(Width);
  EXPECT_EQ(cell_value<Width>(text), stored);
}

template <std::size_t... Widths>
void expect_full_fields_whole(std::index_sequence<Widths...> /*widths*/) {
  (expect_full_field_whole<Widths + 1>(), ...);
}

// Every width from 1 to 50: around and across the sixteen bytes scanned at once.
TEST(TextCellValue, ARecordFieldFilledToItsLastByte) {
  expect_full_fields_whole(std::make_index_sequence<50>());
}

TEST(TextCellValue, AnyWidthThroughAnyBuffer) {
  // A row far longer than the buffer, and every byte made five: the writer
  // alone keeps it inside its buffer.
  constexpr std::size_t width = 60000;
  std::string stored;
  for (std::size_t i = 0; i < width; ++i) stored += "&amp;";
  std::string with_line_end(1, 'x');
  with_line_end.append(width - 2, '&').append(1, '\n');
  std::string with_line_end_stored(1, 'x');
  with_line_end_stored.append(stored, 0, report::ampersand_reference.size() * (width - 2))
      .append("\r\n");
  for (const std::size_t buffer_size : testing_support::tested_buffer_sizes) {
    SCOPED_TRACE(buffer_size);
    EXPECT_EQ(cell_value<width>(std::string(width, '&'), buffer_size), stored);
    EXPECT_EQ(cell_value<width>(with_line_end, buffer_size), with_line_end_stored);
  }
}

TEST(TextCellValue, NoByteValueCanAddMarkup) {
  for (int value = 1; value < 256; ++value) {
    const std::string field(1, static_cast<char>(value));
    const std::string stored = cell_value<1>(field);
    SCOPED_TRACE(value);
    EXPECT_EQ(stored.find_first_of("<>"), std::string::npos);
    if (value == '&') {
      EXPECT_EQ(stored, "&amp;");
    } else if (value != '<' && value != '>' && value != '\n') {
      EXPECT_EQ(stored, field);
    }
  }
}

}  // namespace
