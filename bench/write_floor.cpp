// write_floor: the least any program pays to write a page the way the report
// programs must: open the existing file, cut it to length 0 (unless it is
// already empty), write BYTES bytes from user space BLOCK bytes a call, and
// close. No formatting at all; the benchmark's floor.
//
// With --read DATA_FILE it also reads that file whole, in blocks of the same
// size, spread through the writing in proportion, as a one-pass program
// reads its data file: the least such a program can pay, its reading
// included.
//
//   write_floor [--read DATA_FILE] PATH BYTES [BLOCK]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Reads `data` on, a block at a time, until `read_so_far` reaches `done` or
// the file ends.
bool read_to(int data, std::vector<char>& block, unsigned long long done,
             unsigned long long& read_so_far) {
  while (read_so_far < done) {
    const ssize_t got = ::read(data, block.data(), block.size());
    if (got < 0) return false;
    if (got == 0) return true;
    read_so_far += static_cast<unsigned long long>(got);
  }
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  const char* data_path = nullptr;
  if (argc >= 3 && std::strcmp(argv[1], "--read") == 0) {
    data_path = argv[2];
    argc -= 2;
    argv += 2;
  }
  if (argc < 3 || argc > 4) {
    (void)std::fputs("usage: write_floor [--read DATA_FILE] PATH BYTES [BLOCK]\n", stderr);
    return 2;
  }
  const unsigned long long total = std::strtoull(argv[2], nullptr, 10);
  const std::size_t block =
      argc == 4 ? std::strtoull(argv[3], nullptr, 10) : std::size_t{256} * 1024;
  const std::vector<char> bytes(block == 0 ? 1 : block, 'x');
  std::vector<char> read_block(bytes.size());

  int data = -1;
  struct stat data_status {};
  if (data_path != nullptr &&
      ((data = ::open(data_path, O_RDONLY | O_CLOEXEC)) < 0 || ::fstat(data, &data_status) != 0)) {
    std::perror(data_path);
    return 1;
  }
  const auto data_size = static_cast<unsigned long long>(data_status.st_size);
  unsigned long long data_read = 0;

  const int fd = ::open(argv[1], O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  struct stat status {};
  if (fd < 0 || ::fstat(fd, &status) != 0 || (status.st_size != 0 && ::ftruncate(fd, 0) != 0)) {
    std::perror(argv[1]);
    if (data >= 0) (void)::close(data);
    return 1;
  }
  unsigned long long written = 0;
  while (written < total) {
    // The data file's share of what has been written so far, and a byte more.
    const auto share = static_cast<unsigned long long>(static_cast<long double>(data_size) *
                                                       static_cast<long double>(written) /
                                                       static_cast<long double>(total));
    if (data >= 0 && !read_to(data, read_block, share + 1, data_read)) {
      std::perror(data_path);
      return 1;
    }
    const unsigned long long left = total - written;
    const std::size_t size = left < bytes.size() ? static_cast<std::size_t>(left) : bytes.size();
    const ssize_t put = ::write(fd, bytes.data(), size);
    if (put <= 0) {
      std::perror(argv[1]);
      return 1;
    }
    written += static_cast<unsigned long long>(put);
  }
  if (data >= 0 && (!read_to(data, read_block, data_size, data_read) || ::close(data) != 0)) {
    std::perror(data_path);
    return 1;
  }
  if (::close(fd) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
