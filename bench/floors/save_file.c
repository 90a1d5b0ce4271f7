/* The save floor: for each key on its terminal, write FILE's bytes (SIZE of
 * them) to a temporary file beside it, flush it to disk with fsync, and
 * rename it over FILE; then write two bytes back. The least a program that
 * keeps every confirmed change on disk before the next key can do for one.
 *
 *   floor-save [FILE SIZE]
 *
 * Without arguments (the pseudo-terminal driver passes none) FILE and SIZE
 * come from FLOOR_SAVE_FILE and FLOOR_SAVE_BYTES. Ends at "q".
 */
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

int main(int argc, char **argv) {
  const char *file = argc == 3 ? argv[1] : getenv("FLOOR_SAVE_FILE");
  const char *sizeText = argc == 3 ? argv[2] : getenv("FLOOR_SAVE_BYTES");
  if ((argc != 1 && argc != 3) || file == NULL || sizeText == NULL) {
    fputs("usage: floor-save FILE SIZE\n", stderr);
    return 2;
  }
  const size_t size = (size_t)strtoul(sizeText, NULL, 10);
  char *bytes = malloc(size ? size : 1);
  if (bytes == NULL) return 2;
  /* Lines of a record file's shape; the content is immaterial to the disk. */
  for (size_t i = 0; i < size; ++i) bytes[i] = i % 80 == 78 ? '\r' : i % 80 == 79 ? '\n' : '0' + (char)(i % 10);
  char temp[4096];
  snprintf(temp, sizeof temp, "%s.floor.tmp", file);

  struct termios raw;
  if (tcgetattr(0, &raw) == 0) {
    cfmakeraw(&raw);
    tcsetattr(0, TCSANOW, &raw);
  }
  if (write(1, "ready", 5) != 5) return 1;
  for (;;) {
    struct pollfd in = {0, POLLIN, 0};
    if (poll(&in, 1, -1) < 0) return 1;
    char key[64];
    ssize_t got = read(0, key, sizeof key);
    if (got <= 0) return 0;
    if (key[0] == 'q') return 0;
    int fd = open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return 1;
    size_t done = 0;
    while (done < size) {
      ssize_t n = write(fd, bytes + done, size - done);
      if (n <= 0) return 1;
      done += (size_t)n;
    }
    if (fsync(fd) != 0 || close(fd) != 0 || rename(temp, file) != 0) return 1;
    if (write(1, "ok", 2) != 2) return 1;
  }
}
