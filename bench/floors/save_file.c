/* The save floors: for each key on its terminal, save and write two bytes
 * back. The least a program that keeps every confirmed change on disk
 * before the next key can do for one.
 *
 *   floor-save [FILE SIZE [SECOND SECOND_SIZE]]
 *
 * With one file: write FILE's bytes (SIZE of them) to a temporary file
 * beside it, flush it to disk with fsync and rename it over FILE: one
 * write, one flush, one rename.
 *
 * With two files: what a commit of two files must do to survive a crash at
 * any point, on files of the same sizes: each file written under a
 * temporary name and flushed (two flushes), a small record naming them
 * written and flushed (three), the folder flushed (four: the commit is
 * decided), both renamed, the folder flushed again (five), the record
 * removed.
 *
 * Without arguments (the pseudo-terminal driver passes none) the names and
 * sizes come from FLOOR_SAVE_FILE, FLOOR_SAVE_BYTES, FLOOR_SAVE_SECOND and
 * FLOOR_SAVE_SECOND_BYTES (the last two may be left out). Ends at "q".
 */
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

static char *shaped(size_t size) {
  char *bytes = malloc(size ? size : 1);
  if (bytes == NULL) exit(2);
  /* Lines of a record file's shape; the content is immaterial to the disk. */
  for (size_t i = 0; i < size; ++i) bytes[i] = i % 80 == 78 ? '\r' : i % 80 == 79 ? '\n' : '0' + (char)(i % 10);
  return bytes;
}

/* Writes the bytes to a new file and flushes them; 0 when done. */
static int write_flushed(const char *name, const char *bytes, size_t size) {
  int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return 1;
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, bytes + done, size - done);
    if (n <= 0) return 1;
    done += (size_t)n;
  }
  return fsync(fd) != 0 || close(fd) != 0;
}

static int flush_folder(void) {
  int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 1;
  int failed = fsync(fd) != 0;
  return close(fd) != 0 || failed;
}

int main(int argc, char **argv) {
  const char *file = argc >= 3 ? argv[1] : getenv("FLOOR_SAVE_FILE");
  const char *sizeText = argc >= 3 ? argv[2] : getenv("FLOOR_SAVE_BYTES");
  const char *second = argc == 5 ? argv[3] : argc == 1 ? getenv("FLOOR_SAVE_SECOND") : NULL;
  const char *secondText = argc == 5 ? argv[4] : argc == 1 ? getenv("FLOOR_SAVE_SECOND_BYTES") : NULL;
  if ((argc != 1 && argc != 3 && argc != 5) || file == NULL || sizeText == NULL ||
      (second != NULL && secondText == NULL)) {
    fputs("usage: floor-save FILE SIZE [SECOND SECOND_SIZE]\n", stderr);
    return 2;
  }
  const size_t size = (size_t)strtoul(sizeText, NULL, 10);
  const size_t secondSize = second != NULL ? (size_t)strtoul(secondText, NULL, 10) : 0;
  char *bytes = shaped(size);
  char *secondBytes = shaped(secondSize);
  char temp[4096], secondTemp[4096], record[8192];
  snprintf(temp, sizeof temp, "%s.floor.tmp", file);
  if (second != NULL) snprintf(secondTemp, sizeof secondTemp, "%s.floor.tmp", second);
  const char *recordName = ".floor-commit";
  int recordSize = second == NULL ? 0
                                  : snprintf(record, sizeof record, "floor commit\n%s %s %zu 0123456789abcdef\n%s %s %zu 0123456789abcdef\nend\n",
                                             temp, file, size, secondTemp, second, secondSize);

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
    if (write_flushed(temp, bytes, size) != 0) return 1;
    if (second == NULL) {
      if (rename(temp, file) != 0) return 1;
    } else {
      if (write_flushed(secondTemp, secondBytes, secondSize) != 0 ||
          write_flushed(recordName, record, (size_t)recordSize) != 0 || flush_folder() != 0 ||
          rename(temp, file) != 0 || rename(secondTemp, second) != 0 || flush_folder() != 0 ||
          unlink(recordName) != 0)
        return 1;
    }
    if (write(1, "ok", 2) != 2) return 1;
  }
}
