// Creating a program's report page, with the console message when it fails.
#include <string>

#include "report_support.h"

namespace report {

bool create_report_page(const char* path, const DataFile& data_file,
                        std::string_view data_file_name, ReportStream& stream) {
  switch (create_report_stream(path, data_file, stream)) {
    case ReportCreation::created:
      return true;
    case ReportCreation::names_data_file:
      write_message("Output file is " + std::string(data_file_name) + "; nothing written\n");
      return false;
    case ReportCreation::failed:
      break;
  }
  write_message("Can't create output file\n");
  return false;
}

}  // namespace report
