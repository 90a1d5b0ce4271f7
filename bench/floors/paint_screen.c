/* The start-to-screen floor: a statically linked program that puts one
 * screen on the terminal and ends. The screen is the bytes in FILE (the
 * program's own first screen, captured by pty-start --capture), written
 * in one go: what exec, exit and the terminal's taking of those bytes
 * cost, with no set-up of the terminal and nothing worked out.
 *
 *   floor-paint FILE */
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char **argv) {
  if (argc != 2) return 2;
  static char screen[1 << 16];
  int fd = open(argv[1], O_RDONLY);
  if (fd < 0) return 2;
  ssize_t n = read(fd, screen, sizeof screen);
  close(fd);
  if (n <= 0) return 2;
  for (ssize_t at = 0; at < n;) {
    ssize_t put = write(1, screen + at, (size_t)(n - at));
    if (put <= 0) return 1;
    at += put;
  }
  return 0;
}
