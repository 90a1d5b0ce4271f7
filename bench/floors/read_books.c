/* The read floor: one process that opens the books' files named on its
 * command line (the folder first, then the names) and reads each whole into
 * one buffer, as any reader of the books must; it looks at no byte. A file
 * longer than the room left (a history of many changes) is read through
 * that room a piece at a time, as a reader that streams it must. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char **argv) {
  if (argc < 3) {
    fputs("usage: floor-read FOLDER FILE...\n", stderr);
    return 2;
  }
  int dir = open(argv[1], O_RDONLY | O_DIRECTORY);
  if (dir < 0) return 2;
  static char buffer[1 << 20];
  size_t used = 0, total = 0;
  for (int i = 2; i < argc; ++i) {
    int fd = openat(dir, argv[i], O_RDONLY);
    if (fd < 0) return 2;
    size_t streamed = 0;
    for (;;) {
      if (used == sizeof buffer) {
        /* The room is full: what comes next goes over the last 64 KiB. */
        used -= 1 << 16;
        streamed += 1 << 16;
      }
      ssize_t got = read(fd, buffer + used, sizeof buffer - used);
      if (got < 0) return 2;
      if (got == 0) break;
      used += (size_t)got;
    }
    total += streamed;
    close(fd);
  }
  /* The byte count, so the reads cannot be left out. */
  char line[32];
  int n = snprintf(line, sizeof line, "%zu\n", total + used);
  return write(1, line, (size_t)n) == n ? 0 : 1;
}
