/* The key floor: on a terminal in raw mode, wait for a key with poll, read
 * it and write two bytes back, again and again, as the least any full-screen
 * program does for one key. Ends at "q" or at the end of its input. */
#include <poll.h>
#include <termios.h>
#include <unistd.h>

int main(void) {
  struct termios raw;
  if (tcgetattr(0, &raw) == 0) {
    cfmakeraw(&raw);
    tcsetattr(0, TCSANOW, &raw);
  }
  static const char answer[] = "ok";
  if (write(1, "ready", 5) != 5) return 1;
  for (;;) {
    struct pollfd in = {0, POLLIN, 0};
    if (poll(&in, 1, -1) < 0) return 1;
    char key[64];
    ssize_t got = read(0, key, sizeof key);
    if (got <= 0) return 0;
    if (key[0] == 'q') return 0;
    if (write(1, answer, 2) != 2) return 1;
  }
}
