/* Start-up on a pseudo-terminal, a program and its floor timed the same
 * way by one small driver: each is forked on an 80x25 pty of its own (a
 * key typed ahead, so a pause that waits for one ends at once) and timed
 * from the fork to the moment its marker has come out on the pty. The
 * driver sleeps in poll meanwhile, so what it costs is one wake-up per
 * read, the same for both. The two run in turns, ROUNDS times; prints one
 * JSON object with each one's median wall time and median CPU time
 * (from /proc/PID/schedstat, at the marker).
 *
 *   pty-start ROUNDS DIR FLOOR_MARKER PROGRAM_MARKER FLOOR [ARG...] -- PROGRAM [ARG...]
 *   pty-start --capture FILE DIR MARKER PROGRAM [ARG...]
 *
 * Both start in DIR with only TERM, HOME and the locale set. The program
 * is ended with SIGTERM once its marker came; the floor ends by itself.
 * A marker may hold any bytes but NUL (the end of a frame's escape codes).
 *
 * --capture runs the program once the same way and writes to FILE what
 * it sent after the echo of the typed key, from its start until it has
 * been quiet for a fifth of a second after MARKER: the bytes of the first
 * screen it shows, for a floor that writes the same. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_us(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

static double cpu_us(pid_t pid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/schedstat", (int)pid);
  FILE *f = fopen(path, "r");
  if (f == NULL) return -1;
  long long ns = -1;
  if (fscanf(f, "%lld", &ns) != 1) ns = -1;
  fclose(f);
  return ns < 0 ? -1 : ns / 1e3;
}

static void die(const char *what) {
  fprintf(stderr, "pty-start: %s: %s\n", what, strerror(errno));
  exit(1);
}

/* One start: fork to marker. Returns the wall time; *cpu the CPU time the
 * process had used by then. */
static double one_start(const char *dir, char **argv, const char *marker, int ends_by_itself, double *cpu,
                        FILE *capture) {
  struct winsize size = {25, 80, 0, 0};
  int master, slave;
  if (openpty(&master, &slave, NULL, NULL, &size) != 0) die("openpty");
  if (write(master, "9", 1) != 1) die("type ahead");
  static char *env[] = {"TERM=xterm-256color", "HOME=/tmp", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", NULL};
  const double start = now_us();
  pid_t pid = fork();
  if (pid < 0) die("fork");
  if (pid == 0) {
    close(master);
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    for (int fd = 0; fd <= 2; ++fd)
      if (slave != fd) dup2(slave, fd);
    if (slave > 2) close(slave);
    if (chdir(dir) != 0) _exit(126);
    execve(argv[0], argv, env);
    _exit(127);
  }
  close(slave); /* the pty then reads as ended once the child is gone */
  const size_t want = strlen(marker);
  char seen[256] = {0}; /* the tail of the output, for a marker cut across reads */
  size_t kept = 0;
  double at = -1;
  *cpu = -1;
  while (at < 0) {
    struct pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, 20000) <= 0) {
      fprintf(stderr, "pty-start: no \"%s\" from %s in 20 s\n", marker, argv[0]);
      exit(1);
    }
    char buffer[65536];
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) {
      fprintf(stderr, "pty-start: %s ended before \"%s\"\n", argv[0], marker);
      exit(1);
    }
    if (capture != NULL) fwrite(buffer, 1, (size_t)n, capture);
    for (ssize_t i = 0; i < n; ++i) {
      if (kept == sizeof seen) {
        memmove(seen, seen + sizeof seen / 2, sizeof seen / 2);
        kept = sizeof seen / 2;
      }
      seen[kept++] = buffer[i];
      if (kept >= want && memcmp(seen + kept - want, marker, want) == 0) {
        at = now_us() - start;
        /* Still there for the floor too: it ends only once it has written. */
        *cpu = cpu_us(pid);
        break;
      }
    }
  }
  /* What follows the marker until the program is quiet is the rest of
   * the screen it shows. */
  while (capture != NULL) {
    struct pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) break;
    char buffer[65536];
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    fwrite(buffer, 1, (size_t)n, capture);
  }
  if (!ends_by_itself) kill(pid, SIGTERM);
  /* Drain until the pty closes, so neither blocks on a full pty. */
  for (;;) {
    struct pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) break;
    char buffer[65536];
    if (read(master, buffer, sizeof buffer) <= 0) break;
  }
  int status;
  waitpid(pid, &status, 0);
  close(master);
  return at;
}

static int by_value(const void *a, const void *b) {
  double x = *(const double *)a, y = *(const double *)b;
  return (x > y) - (x < y);
}

static double median(double *v, int n) {
  qsort(v, (size_t)n, sizeof *v, by_value);
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

static void usage(void) {
  fputs("usage: pty-start ROUNDS DIR FLOOR_MARKER PROGRAM_MARKER FLOOR [ARG...] -- PROGRAM [ARG...]\n"
        "       pty-start --capture FILE DIR MARKER PROGRAM [ARG...]\n",
        stderr);
  exit(2);
}

/* argv from first up to "--" or the end, the program's path made absolute
 * (the run starts in DIR). */
static char **command(char **argv, int first, int end) {
  char **args = calloc((size_t)(end - first) + 1, sizeof *args);
  if (args == NULL || end <= first) usage();
  for (int i = first; i < end; ++i) args[i - first] = argv[i];
  args[0] = realpath(argv[first], NULL);
  if (args[0] == NULL) die("a program to start");
  return args;
}

int main(int argc, char **argv) {
  signal(SIGPIPE, SIG_IGN);
  double ignored;
  if (argc >= 6 && strcmp(argv[1], "--capture") == 0) {
    char **program = command(argv, 5, argc);
    FILE *out = fopen(argv[2], "wb");
    if (out == NULL) die(argv[2]);
    /* One run untimed first, as below: the program's own first run may
     * find more to do (a folder's first lock file). */
    one_start(argv[3], program, argv[4], 0, &ignored, NULL);
    FILE *all = tmpfile();
    if (all == NULL) die("a scratch file");
    one_start(argv[3], program, argv[4], 0, &ignored, all);
    /* The line discipline echoes the key typed ahead before the program
     * takes the terminal: that byte is no part of the screen. */
    rewind(all);
    int c = fgetc(all);
    if (c != EOF && c != '9') fputc(c, out);
    while ((c = fgetc(all)) != EOF) fputc(c, out);
    fclose(all);
    return fclose(out) == 0 ? 0 : 1;
  }
  if (argc < 8) usage();
  const int rounds = atoi(argv[1]);
  if (rounds < 1 || rounds > 10000) usage();
  const char *dir = argv[2];
  const char *floor_marker = argv[3];
  const char *program_marker = argv[4];
  int split = 5;
  while (split < argc && strcmp(argv[split], "--") != 0) ++split;
  if (split >= argc - 1) usage();
  char **floor_argv = command(argv, 5, split);
  char **args = command(argv, split + 1, argc);
  double *fw = calloc((size_t)rounds, sizeof(double)), *fc = calloc((size_t)rounds, sizeof(double));
  double *pw = calloc((size_t)rounds, sizeof(double)), *pc = calloc((size_t)rounds, sizeof(double));
  if (!fw || !fc || !pw || !pc) return 2;
  /* One of each first, untimed: the files are then in the page cache. */
  one_start(dir, floor_argv, floor_marker, 1, &ignored, NULL);
  one_start(dir, args, program_marker, 0, &ignored, NULL);
  for (int i = 0; i < rounds; ++i) {
    fw[i] = one_start(dir, floor_argv, floor_marker, 1, &fc[i], NULL);
    pw[i] = one_start(dir, args, program_marker, 0, &pc[i], NULL);
  }
  printf("{\"rounds\": %d, \"floor_wall_us\": %.1f, \"floor_cpu_us\": %.1f, \"program_wall_us\": %.1f, "
         "\"program_cpu_us\": %.1f}\n",
         rounds, median(fw, rounds), median(fc, rounds), median(pw, rounds), median(pc, rounds));
  return 0;
}
