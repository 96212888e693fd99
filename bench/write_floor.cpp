// write_floor: the least any program pays to write a page the way the report
// programs must: open the existing file, cut it to length 0 (unless it is
// already empty), write BYTES bytes from user space BLOCK bytes a call, and
// close. No formatting at all; the benchmark's floor.
//
//   write_floor PATH BYTES [BLOCK]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char* argv[]) {
  if (argc < 3 || argc > 4) {
    (void)std::fputs("usage: write_floor PATH BYTES [BLOCK]\n", stderr);
    return 2;
  }
  unsigned long long left = std::strtoull(argv[2], nullptr, 10);
  const std::size_t block =
      argc == 4 ? std::strtoull(argv[3], nullptr, 10) : std::size_t{256} * 1024;
  const std::vector<char> bytes(block == 0 ? 1 : block, 'x');

  const int fd = ::open(argv[1], O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  struct stat status {};
  if (fd < 0 || ::fstat(fd, &status) != 0 || (status.st_size != 0 && ::ftruncate(fd, 0) != 0)) {
    std::perror(argv[1]);
    return 1;
  }
  while (left > 0) {
    const std::size_t size = left < bytes.size() ? static_cast<std::size_t>(left) : bytes.size();
    const ssize_t put = ::write(fd, bytes.data(), size);
    if (put <= 0) {
      std::perror(argv[1]);
      return 1;
    }
    left -= static_cast<unsigned long long>(put);
  }
  if (::close(fd) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
