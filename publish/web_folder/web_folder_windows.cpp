// Windows side of the web folder. The new file is held open without sharing
// its deletion, so no other process can rename or remove it, and it is
// renamed over the page through that same handle.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform_native.h"
#include "web_folder/web_folder.h"

namespace publish {
namespace {

using report::platform::native;
using report::platform::Opened;
using report::platform::take_handle;

// Ends a search of a folder: FindClose, not CloseHandle, so no File can own it.
struct EndSearch {
  void operator()(HANDLE search) const { (void)FindClose(search); }
};

std::wstring widen_name(const std::string& name) {
  return {name.begin(), name.end()};  // the names made here are ASCII
}

}  // namespace

bool name_was_taken(ErrorCode error) {
  return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

OpenedWebFolder WebFolder::open(const Path& path) {
  std::wstring wide = report::platform::long_path(path);
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed != 0) {
    std::wstring full(needed, L'\0');
    full.resize(GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr));
    wide = full;
  }
  // Held open, so the folder cannot be removed or renamed meanwhile.
  Opened opened =
      take_handle(CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!opened.file.is_open()) return {std::nullopt, opened.error};
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileInformationByHandle(native(opened.file), &information) == 0 ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return {std::nullopt, ERROR_DIRECTORY};
  }
  if (!wide.ends_with(L'\\') && !wide.ends_with(L'/')) wide += L'\\';
  WebFolder folder;
  folder.path_ = path;
  folder.full_path_ = wide;
  folder.folder_ = std::move(opened.file);
  return {std::move(folder), 0};
}

const bool WebFolder::lock_is_a_file = false;

FolderLock WebFolder::lock_for_run(std::chrono::milliseconds patience) {
  // A folder cannot be locked here, and a lock file would be served with the
  // pages: a mutex named after the folder's identity, seen by every session,
  // stands for it. A killed run's is given up by the system.
  const FileIdentity folder = folder_.identity();
  const std::wstring name = L"Global\\quorix-publish-" + std::to_wstring(folder.device) + L"-" +
                            std::to_wstring(folder.file);
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  if (mutex == nullptr) return {report::platform::RunLock::failed, GetLastError()};
  run_lock_ = File::owned(reinterpret_cast<Handle>(mutex), {}, false);
  const DWORD waited = WaitForSingleObject(
      mutex,
      static_cast<DWORD>(std::min<std::chrono::milliseconds::rep>(patience.count(), INFINITE - 1)));
  switch (waited) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED:
      return {report::platform::RunLock::taken};
    case WAIT_TIMEOUT:
      return {report::platform::RunLock::held_by_other};
    default:
      return {report::platform::RunLock::failed, GetLastError()};
  }
}

std::string WebFolder::path_of(const std::string& name) const {
  const std::string folder = path();
  return folder.ends_with('\\') || folder.ends_with('/') ? folder + name : folder + '\\' + name;
}

report::platform::Opened WebFolder::create_new(const std::string& name) const {
  return take_handle(CreateFileW((full_path_ + widen_name(name)).c_str(),
                                 GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool WebFolder::has(const std::string& name) const {
  return GetFileAttributesW((full_path_ + widen_name(name)).c_str()) != INVALID_FILE_ATTRIBUTES;
}

FolderEntry WebFolder::entry(const std::string& name) const {
  // The name itself, a link or not.
  const Opened opened = take_handle(
      CreateFileW((full_path_ + widen_name(name)).c_str(), 0,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION information{};
  if (!opened.file.is_open() ||
      GetFileInformationByHandle(native(opened.file), &information) == 0) {
    return {};
  }
  FolderEntry found;
  const DWORD attributes = information.dwFileAttributes;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    found.kind = EntryKind::symbolic_link;
  } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    found.kind = EntryKind::folder;
  } else {
    found.kind = opened.file.is_regular_file() ? EntryKind::regular_file : EntryKind::other;
  }
  found.identity = opened.file.identity();
  return found;
}

std::string WebFolder::start_of(const std::string& name, std::size_t size) const {
  // The name itself: a link is opened as the link, which reads as nothing.
  const Opened opened = take_handle(
      CreateFileW((full_path_ + widen_name(name)).c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!opened.file.is_open() || !opened.file.is_regular_file()) return {};
  std::string bytes(size, '\0');
  const long long got = report::platform::read_start(opened.file, bytes.data(), size);
  bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return bytes;
}

bool WebFolder::names_file(const std::string& name, const FileIdentity& file) const {
  // The name itself, a link or not.
  const Opened opened = take_handle(
      CreateFileW((full_path_ + widen_name(name)).c_str(), 0,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  return report::platform::same_file(opened.file.identity(), file);
}

bool WebFolder::publish(const File& file, const std::string& /*from*/, const std::string& to,
                        ErrorCode& error, Replacing replacing,
                        const FileIdentity& that_file) const {
  if (FlushFileBuffers(native(file)) == 0) {
    error = GetLastError();
    return false;
  }
  // Looked at again after the slow part: something else may have been put
  // at `to` meanwhile, and is then left alone.
  if (replacing == Replacing::that_file && !names_file(to, that_file)) {
    error = ERROR_FILE_EXISTS;
    return false;
  }
  const std::wstring target = full_path_ + widen_name(to);
  const std::size_t name_bytes = target.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name_bytes);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  // As MoveFileExW without MOVEFILE_REPLACE_EXISTING where nothing may be
  // replaced, but through the open handle, which shares no deletion.
  rename->ReplaceIfExists = replacing == Replacing::nothing ? FALSE : TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(name_bytes);
  std::memcpy(rename->FileName, target.data(), name_bytes);
  if (SetFileInformationByHandle(native(file), FileRenameInfo, rename,
                                 static_cast<DWORD>(buffer.size())) == 0) {
    error = GetLastError();
    return false;
  }
  return true;
}

void WebFolder::remove(const std::string& name) const {
  (void)DeleteFileW((full_path_ + widen_name(name)).c_str());
}

WebFolder::Names WebFolder::listed_names() const {
  Names listed;
  WIN32_FIND_DATAW found{};
  const HANDLE first = FindFirstFileW((full_path_ + L"*").c_str(), &found);
  if (first == INVALID_HANDLE_VALUE) {
    // Only an empty drive's root has no name at all, not even "." and "..".
    const ErrorCode error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) listed.error = error;
    return listed;
  }
  const std::unique_ptr<void, EndSearch> search(first);
  do {
    // The names of this system are ASCII; others are no file of its.
    std::string name;
    bool ascii = true;
    for (const wchar_t* c = found.cFileName; *c != L'\0'; ++c) {
      ascii = ascii && *c < 0x80;
      name += static_cast<char>(*c);
    }
    if (ascii) listed.names.push_back(name);
  } while (FindNextFileW(search.get(), &found) != 0);
  return listed;
}

void WebFolder::remove_if_abandoned(const std::string& name) const {
  // A run that still writes it holds it open without sharing its deletion,
  // so this fails; a link is removed, never followed.
  remove(name);
}

}  // namespace publish
