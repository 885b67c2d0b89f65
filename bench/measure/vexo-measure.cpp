// Runs one command and prints what the kernel accounted to it alone:
//
//   vexo-measure COMMAND [ARGS...]
//   -> "WALL_S USER_S SYSTEM_S MINOR_FAULTS PEAK_RSS_KIB STATUS" on stdout
//
// A child forked from a large process (a Python script) starts with its
// parent's resident pages, and the kernel's peak RSS of that child keeps
// them after the exec: a script that forks the driver itself reports the
// script's own 14 MB as the driver's floor. This program is small and
// linked statically where it can be, so the child it forks starts with
// next to nothing; `vexo-measure /bin/true` shows that floor.
//
// The command's standard input, output and error are /dev/null. STATUS is
// its exit code, or 128 plus the signal that ended it; vexo-measure itself
// exits 0 when it could run the command and 127 when it could not.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace {

double seconds(const timeval &value) { return double(value.tv_sec) + double(value.tv_usec) * 1e-6; }

double now() {
  timespec value;
  clock_gettime(CLOCK_MONOTONIC, &value);
  return double(value.tv_sec) + double(value.tv_nsec) * 1e-9;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: vexo-measure COMMAND [ARGS...]\n");
    return 127;
  }
  double start = now();
  pid_t pid = fork();
  if (pid < 0) {
    std::perror("vexo-measure: fork");
    return 127;
  }
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
    }
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) < 0) {
    std::perror("vexo-measure: wait4");
    return 127;
  }
  double wall = now() - start;
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("%.6f %.6f %.6f %ld %ld %d\n", wall, seconds(usage.ru_utime), seconds(usage.ru_stime),
              usage.ru_minflt, usage.ru_maxrss, code);
  return 0;
}
