// A slow disk for the kill trials, loaded with LD_PRELOAD into the real
// program: every fsync, fdatasync and rename first sleeps a random few
// milliseconds, so that a kill at a random instant lands inside a save far
// more often than on a fast disk. The calls themselves are the system's.
//
//   TALLIMON_SLOW_MS    the longest sleep in ms (default 4; 0 turns it off)
//   TALLIMON_SLOW_SEED  seed of the sleeps (mixed with the process id)
//   TALLIMON_HOLD_FSYNC_MS  when set, every fsync of a file sleeps exactly
//                       this long: a save stays half-way for a known while
//                       (the second-program trial uses it)
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

std::uint64_t state = 0;
long maxMs = -1;
long holdMs = -1;

void Init() {
  if (maxMs >= 0) return;
  const char* text = std::getenv("TALLIMON_SLOW_MS");
  maxMs = text != nullptr ? std::atol(text) : 4;
  const char* hold = std::getenv("TALLIMON_HOLD_FSYNC_MS");
  holdMs = hold != nullptr ? std::atol(hold) : 0;
  const char* seed = std::getenv("TALLIMON_SLOW_SEED");
  state = (seed != nullptr ? std::strtoull(seed, nullptr, 10) : 1) * 0x9E3779B97F4A7C15ULL ^
          static_cast<std::uint64_t>(getpid());
  if (state == 0) state = 1;
}

void SleepMicros(long micros) {
  timespec ts{micros / 1000000, (micros % 1000000) * 1000};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

// A random sleep of 0..maxMs milliseconds, in microseconds' steps.
void Delay() {
  Init();
  if (maxMs <= 0) return;
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  SleepMicros(static_cast<long>(state % static_cast<std::uint64_t>(maxMs * 1000 + 1)));
}

bool IsRegularFile(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

extern "C" {

int fsync(int fd) {
  static auto real = Next<int (*)(int)>("fsync");
  Init();
  if (holdMs > 0 && IsRegularFile(fd))
    SleepMicros(holdMs * 1000);
  else
    Delay();
  return real(fd);
}

int fdatasync(int fd) {
  static auto real = Next<int (*)(int)>("fdatasync");
  Delay();
  return real(fd);
}

int rename(const char* from, const char* to) {
  static auto real = Next<int (*)(const char*, const char*)>("rename");
  Delay();
  return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  static auto real = Next<int (*)(int, const char*, int, const char*)>("renameat");
  Delay();
  return real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  static auto real = Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  Delay();
  return real(fromDir, from, toDir, to, flags);
}

}  // extern "C"
