// Both kinds of record: each field decoded from its own bytes, the password
// kept from the decoder, and a file read one whole record at a time.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "caller_record.h"
#include "data_file.h"
#include "record_builder.h"
#include "test_support.h"
#include "user_record.h"

namespace {

using callers_log::CallerRecord;
using user_listing::UserRecord;

// One field of one layout of a record, and its value as the program decodes
// it from a whole record: text as its bytes, a number in decimal.
struct FieldRow {
  const layout::Field& field;
  const layout::Layout& records;
  std::string (*decoded)(std::span<const unsigned char> record);
};

template <typename Record, auto member, const layout::Layout& records>
std::string decoded(std::span<const unsigned char> record) {
  Record decoded_record;
  Record::template decode<records>(record.first<records.record_size>(), decoded_record);
  const auto& value = decoded_record.*member;
  if constexpr (std::is_integral_v<std::remove_cvref_t<decltype(value)>>) {
    return std::to_string(value);
  } else {
    return {value.stored().begin(), value.stored().end()};
  }
}

template <typename Record, auto member, const layout::Layout& records>
FieldRow row(const layout::Field& field) {
  return {field, records, decoded<Record, member, records>};
}

template <const layout::Layout& records>
const std::array user_rows{
    row<UserRecord, &UserRecord::name, records>(layout::user::name),
    row<UserRecord, &UserRecord::location, records>(layout::user::location),
    row<UserRecord, &UserRecord::alias, records>(layout::user::alias),
    row<UserRecord, &UserRecord::call_count, records>(layout::user::call_count),
    row<UserRecord, &UserRecord::last_call_date, records>(layout::user::last_call_date),
    row<UserRecord, &UserRecord::first_call_date, records>(layout::user::first_call_date),
    row<UserRecord, &UserRecord::security_level, records>(layout::user::security_level),
};

// Every field either program reads, in every layout; the password is never
// read.
std::vector<FieldRow> every_row() {
  constexpr const layout::Layout& calls = layout::caller::records;
  std::vector<FieldRow> rows{
      row<CallerRecord, &CallerRecord::name, calls>(layout::caller::name),
      row<CallerRecord, &CallerRecord::location, calls>(layout::caller::location),
      row<CallerRecord, &CallerRecord::call_date, calls>(layout::caller::call_date),
      row<CallerRecord, &CallerRecord::call_time, calls>(layout::caller::call_time),
      row<CallerRecord, &CallerRecord::call_count, calls>(layout::caller::call_count),
  };
  for (const auto& user_row : user_rows<layout::user::packed>) rows.push_back(user_row);
  for (const auto& user_row : user_rows<layout::user::unix_port>) rows.push_back(user_row);
  return rows;
}

// Text with a NUL part way, its last byte not a NUL: every byte of the field
// is kept, whatever follows the NUL.
std::string text_filling(std::size_t width) {
  std::string text("Mark\0Hollis", 11);
  while (text.size() < width) text += static_cast<char>('A' + text.size() % 26);
  return text.substr(0, width);
}

TEST(Record, EachFieldIsDecodedFromItsOwnBytes) {
  for (const FieldRow& row : every_row()) {
    SCOPED_TRACE(testing::Message() << row.field.name << " of " << row.records.record_size);
    // Filler on both sides: a field read a byte off, or in the wrong order, shows.
    std::vector<unsigned char> record(row.records.record_size, 0xEE);
    const std::span field =
        std::span(record).subspan(row.records.offset_of(row.field), row.field.width);
    std::string expected;
    if (row.field.kind == layout::Kind::text) {
      expected = text_filling(row.field.width);
      std::copy(expected.begin(), expected.end(), field.begin());
    } else {
      field[0] = 0x34;
      field[1] = 0x12;
      expected = "4660";  // 0x1234
    }
    EXPECT_EQ(row.decoded(record), expected);

    const std::vector<unsigned char> zeros(row.records.record_size, 0);
    EXPECT_EQ(row.decoded(zeros), row.field.kind == layout::Kind::text
                                      ? std::string(row.field.width, '\0')
                                      : std::string("0"));
  }
}

template <const layout::Field& field, const layout::Layout& records>
constexpr bool text_can_be_decoded =
    requires(std::span<const unsigned char, records.record_size> record,
             std::array<unsigned char, field.width> text) {
  layout::read_text<field, records>(record, text);
};

TEST(UserRecord, ThePasswordCannotBeDecoded) {
  using layout::user::packed;
  using layout::user::unix_port;
  EXPECT_TRUE((text_can_be_decoded<layout::user::alias, packed>));
  EXPECT_TRUE((text_can_be_decoded<layout::user::alias, unix_port>));
  EXPECT_FALSE((text_can_be_decoded<layout::user::password, packed>));
  EXPECT_FALSE((text_can_be_decoded<layout::user::password, unix_port>));
}

// A kind of record whose file is read whole: each record carries its place in
// the file as its number of calls.
struct RecordFile {
  const char* name;
  std::size_t record_size;
  std::string (*numbered)(std::uint16_t number);
  std::vector<unsigned> (*numbers_read)(report::DataFile& file);
};

template <typename Record, const layout::Layout& records>
std::vector<unsigned> numbers_read(report::DataFile& file) {
  std::vector<unsigned> numbers;
  Record record;
  while (report::read_record<records>(file, record)) numbers.push_back(record.call_count);
  return numbers;
}

template <const layout::Layout& records>
std::string numbered_user(std::uint16_t number) {
  std::string bytes;
  sample::append_record(bytes, sample::encode_user<records>({.call_count = number}));
  return bytes;
}

const RecordFile record_files[] = {
    {"user.bbs", layout::user::packed.record_size, numbered_user<layout::user::packed>,
     numbers_read<UserRecord, layout::user::packed>},
    {"user.bbs of the Unix port", layout::user::unix_port.record_size,
     numbered_user<layout::user::unix_port>, numbers_read<UserRecord, layout::user::unix_port>},
    {"callers.bbs", layout::caller::records.record_size,
     [](std::uint16_t number) {
       std::string bytes;
       sample::append_record(bytes, sample::encode_call({.call_count = number}));
       return bytes;
     },
     numbers_read<CallerRecord, layout::caller::records>},
};

TEST(Record, OneRecordPerWholeRecordInTheFile) {
  for (const RecordFile& kind : record_files) {
    const std::size_t size = kind.record_size;
    // Around one record, two, and a thousand: past the first block read.
    for (const std::size_t file_size :
         {std::size_t{0}, size - 1, size, size + 1, 2 * size, 1000 * size, 1001 * size - 1}) {
      SCOPED_TRACE(testing::Message() << kind.name << " of " << file_size << " bytes");
      std::string bytes;
      std::vector<unsigned> expected;
      for (std::uint16_t i = 0; bytes.size() + size <= file_size; ++i) {
        bytes += kind.numbered(i);
        expected.push_back(i);
      }
      bytes.resize(file_size, 'x');
      testing_support::ScratchFolder folder;
      testing_support::write_file(folder / "data.bbs", bytes);

      auto file = report::DataFile::open((folder / "data.bbs").c_str()).file;
      ASSERT_TRUE(file);
      EXPECT_EQ(kind.numbers_read(*file), expected);
    }
  }
}

}  // namespace
