// File: publish_page.h
//
// Publishing one page into the web folder: made under a new, unguessable
// name beside the page, then renamed over it whole, so a visitor sees
// either the old page or the new one.
#pragma once

#include <optional>
#include <string>

#include "code_page.h"
#include "data_file.h"
#include "page_writer.h"
#include "web_folder.h"

namespace publish {

// One of the two pages, and how it is made.
struct PageKind {
  const char* page_name;       // "user.htm"
  const char* data_file_role;  // "user file", for messages
  void (*write_page)(report::DataFile& data, report::PageWriter& page);
  std::size_t record_size;
};

struct PublishRequest {
  const PageKind* kind = nullptr;
  std::string data_file_path;
  const CodePage* code_page = nullptr;  // convert the page to UTF-8 from it; null: bytes as stored
  unsigned long long last_records = 0;  // only the last this many records; 0: all
};

// Publishes one page. Nothing is said when it was published; otherwise
// returns the reason, naming the file, ending with the page being kept.
std::optional<std::string> publish_page(const WebFolder& folder, const PublishRequest& request);

}  // namespace publish
