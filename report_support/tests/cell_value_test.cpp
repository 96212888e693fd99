#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "report_support.h"
#include "test_support.h"

namespace {

using testing_support::render;

// A record's text field as the programs hold it, `text` at its start.
template <std::size_t Width>
report::RecordText<Width> record_text(const std::string& text) {
  report::RecordText<Width> field;
  std::copy(text.begin(), text.end(), field.stored().begin());
  return field;
}

std::string cell_value(const std::string& field,
                       std::size_t buffer_size = report::PageWriter::default_buffer_size) {
  const std::vector<unsigned char> bytes(field.begin(), field.end());
  return render([&](report::PageWriter& page) { page.write_text_cell_value(bytes); }, buffer_size);
}

// The value of a record's text field `Width` bytes wide holding `text`, as a
// row writes it.
template <std::size_t Width>
std::string record_cell_value(const std::string& text) {
  const report::RecordText<Width> field = record_text<Width>(text);
  return render([&](report::PageWriter& page) {
    page.write_bounded(report::BoundedWriter::longest_cell_value(Width),
                       [&](report::BoundedWriter& row) { row.write_text_cell_value(field); });
  });
}

TEST(TextCellValue, WritesTheTextUpToTheFirstNul) {
  struct Case {
    std::string field;
    std::string stored;
    const char* why;
  };
  const Case cases[] = {
      {std::string(8, '\0'), "", "empty value writes nothing"},
      {std::string("Bob\0Alice", 9), "Bob", "bytes after the NUL mean nothing"},
      {"FullWidth", "FullWidth", "no NUL: the whole field"},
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
      EXPECT_EQ(cell_value(c.field, buffer_size), c.stored);
    }
    SCOPED_TRACE(testing::Message() << c.why << ", in a record's field");
    EXPECT_EQ(record_cell_value<20>(c.field), c.stored);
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
  EXPECT_EQ(record_cell_value<Width>(text), stored);
}

template <std::size_t... Widths>
void expect_full_fields_whole(std::index_sequence<Widths...> /*widths*/) {
  (expect_full_field_whole<Widths + 1>(), ...);
}

// Every width from 1 to 50: around and across the sixteen bytes scanned at once.
TEST(TextCellValue, ARecordFieldFilledToItsLastByte) {
  expect_full_fields_whole(std::make_index_sequence<50>());
}

TEST(TextCellValue, AnyLengthThroughAnyBuffer) {
  // Far longer than any record field, and every byte made five: the writer
  // alone keeps it inside its buffer.
  const std::string field(60000, '&');
  std::string stored;
  for (std::size_t i = 0; i < field.size(); ++i) stored += "&amp;";
  for (const std::size_t buffer_size : testing_support::tested_buffer_sizes) {
    SCOPED_TRACE(buffer_size);
    EXPECT_EQ(cell_value(field, buffer_size), stored);
    EXPECT_EQ(cell_value("x" + field + "\n", buffer_size), "x" + stored + "\r\n");
  }
}

TEST(TextCellValue, ReadsNothingPastTheField) {
  // The field is the first 5 bytes; what follows must not reach the page.
  const std::string record = "Alice<b>";
  const std::vector<unsigned char> bytes(record.begin(), record.end());
  const std::string stored = render([&](report::PageWriter& page) {
    page.write_text_cell_value(std::span<const unsigned char>(bytes).first(5));
  });
  EXPECT_EQ(stored, "Alice");
}

TEST(TextCellValue, NoByteValueCanAddMarkup) {
  for (int value = 1; value < 256; ++value) {
    const std::string field(1, static_cast<char>(value));
    const std::string stored = cell_value(field);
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
