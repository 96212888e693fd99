// The tables of the data files (docs/data_files.md), held to the layouts the programs
// decode by.
#include <gtest/gtest.h>

#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "caller_layout.h"
#include "test_support.h"
#include "user_layout.h"

namespace {

struct DocumentedField {
  std::size_t offset = 0;
  std::size_t unix_offset = 0;  // the same as `offset` in a table of one layout
  std::size_t width = 0;
  std::string field;
  std::string column;
};

struct DocumentedLayout {
  std::size_t record_size = 0;
  std::size_t unix_record_size = 0;  // "(N from the BBS's Unix port)", or as record_size
  std::vector<DocumentedField> fields;
};

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::size_t number_in(const std::string& text) {
  return static_cast<std::size_t>(std::stoul(text));
}

// The table after the line "`file`, N bytes a record:" (or "`file`, N bytes
// a record (M from the BBS's Unix port):"), one entry per row after its
// header row, whose offsets are in one column, or in two: "Offset" and
// "Unix offset".
DocumentedLayout documented_layout(const std::string& readme, const std::string& file) {
  const std::string lead = "`" + file + "`, ";
  std::istringstream lines(readme);
  std::string line;
  while (std::getline(lines, line) && !line.starts_with(lead)) {
  }
  DocumentedLayout layout;
  if (!lines) return layout;
  layout.record_size = number_in(line.substr(lead.size()));
  const std::size_t unix_size = line.find('(');
  layout.unix_record_size =
      unix_size == std::string::npos ? layout.record_size : number_in(line.substr(unix_size + 1));
  bool in_table = false;
  while (std::getline(lines, line)) {
    if (!line.starts_with('|')) {
      if (in_table) break;
      continue;
    }
    in_table = true;
    if (line.starts_with("| Offset") || line.starts_with("|---")) continue;
    std::vector<std::string> cells;
    std::istringstream row(line.substr(1));
    for (std::string cell; std::getline(row, cell, '|');) cells.push_back(trimmed(cell));
    if (cells.size() == 4) cells.insert(cells.begin() + 1, cells[0]);
    if (cells.size() != 5) {
      ADD_FAILURE() << "not a row of four or five cells: " << line;
      continue;
    }
    layout.fields.push_back(
        {number_in(cells[0]), number_in(cells[1]), number_in(cells[2]), cells[3], cells[4]});
  }
  return layout;
}

TEST(DataFilesDoc, EveryFieldAsTheProgramsReadIt) {
  struct Case {
    std::string file;
    const layout::Layout& records;
    const layout::Layout& unix_records;
    std::span<const layout::Field> fields;
  };
  const Case cases[] = {
      {"user.bbs", layout::user::packed, layout::user::unix_port, layout::user::fields},
      {"callers.bbs", layout::caller::records, layout::caller::records, layout::caller::fields},
  };
  const std::string readme = testing_support::read_file(DATA_FILES_DOC);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const DocumentedLayout documented = documented_layout(readme, c.file);
    EXPECT_EQ(documented.record_size, c.records.record_size);
    EXPECT_EQ(documented.unix_record_size, c.unix_records.record_size);
    ASSERT_EQ(documented.fields.size(), c.fields.size());
    for (std::size_t i = 0; i < c.fields.size(); ++i) {
      const layout::Field& field = c.fields[i];
      const DocumentedField& row = documented.fields[i];
      SCOPED_TRACE(field.name);
      EXPECT_EQ(row.offset, c.records.offset_of(field));
      EXPECT_EQ(row.unix_offset, c.unix_records.offset_of(field));
      EXPECT_EQ(row.width, field.width);
      EXPECT_EQ(row.field,
                std::string(field.name) + (field.kind == layout::Kind::text ? " (text)" : ""));
      EXPECT_EQ(row.column.starts_with("never read"), field.access == layout::Access::never_read);
    }
  }
}

}  // namespace
