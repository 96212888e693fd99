// README.md's tables of the data files, held to the layouts the programs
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
  std::size_t width = 0;
  std::string field;
  std::string column;
};

struct DocumentedLayout {
  std::size_t record_size = 0;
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

// The table after the line "`file`, N bytes a record:", one entry per row
// after its header row.
DocumentedLayout documented_layout(const std::string& readme, const std::string& file) {
  const std::string lead = "`" + file + "`, ";
  std::istringstream lines(readme);
  std::string line;
  while (std::getline(lines, line) && !line.starts_with(lead)) {
  }
  DocumentedLayout layout;
  if (!lines) return layout;
  layout.record_size = number_in(line.substr(lead.size()));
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
    if (cells.size() != 4) {
      ADD_FAILURE() << "not a row of four cells: " << line;
      continue;
    }
    layout.fields.push_back({number_in(cells[0]), number_in(cells[1]), cells[2], cells[3]});
  }
  return layout;
}

TEST(ReadmeLayout, EveryFieldAsTheProgramsReadIt) {
  struct Case {
    std::string file;
    std::size_t record_size;
    std::span<const layout::Field> fields;
  };
  const Case cases[] = {
      {"user.bbs", layout::user::record_size, layout::user::fields},
      {"callers.bbs", layout::caller::record_size, layout::caller::fields},
  };
  const std::string readme = testing_support::read_file(README_FILE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const DocumentedLayout documented = documented_layout(readme, c.file);
    EXPECT_EQ(documented.record_size, c.record_size);
    ASSERT_EQ(documented.fields.size(), c.fields.size());
    for (std::size_t i = 0; i < c.fields.size(); ++i) {
      const layout::Field& field = c.fields[i];
      const DocumentedField& row = documented.fields[i];
      SCOPED_TRACE(field.name);
      EXPECT_EQ(row.offset, field.offset);
      EXPECT_EQ(row.width, field.width);
      EXPECT_EQ(row.field,
                std::string(field.name) + (field.kind == layout::Kind::text ? " (text)" : ""));
      EXPECT_EQ(row.column.starts_with("never read"), field.access == layout::Access::never_read);
    }
  }
}

}  // namespace
