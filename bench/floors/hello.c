/* The start floor: a statically linked program that writes one line and
 * ends. What the kernel's exec, a few page faults and exit cost on this
 * machine; nothing any program can start in less. */
#include <unistd.h>

int main(void) {
  static const char text[] = "hello\n";
  return write(1, text, sizeof text - 1) == (ssize_t)(sizeof text - 1) ? 0 : 1;
}
