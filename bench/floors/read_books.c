/* The read floor: one process that opens the books' files named on its
 * command line (the folder first, then the names) and reads each whole into
 * one buffer, as any reader of the books must; it looks at no byte. */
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
  size_t used = 0;
  for (int i = 2; i < argc; ++i) {
    int fd = openat(dir, argv[i], O_RDONLY);
    if (fd < 0) return 2;
    for (;;) {
      ssize_t got = read(fd, buffer + used, sizeof buffer - used);
      if (got < 0) return 2;
      if (got == 0) break;
      used += (size_t)got;
      if (used == sizeof buffer) return 2;
    }
    close(fd);
  }
  /* The byte count, so the reads cannot be left out. */
  char line[32];
  int n = snprintf(line, sizeof line, "%zu\n", used);
  return write(1, line, (size_t)n) == n ? 0 : 1;
}
