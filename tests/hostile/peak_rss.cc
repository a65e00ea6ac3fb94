// Runs a command and reports the peak resident memory of that command alone:
// "peak_rss <KiB>" on standard error after the command's own output, and the
// command's exit status as its own. Forked from this small program rather
// than from the test's interpreter, whose memory the child would otherwise
// count as its own until it executes the command.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: peak_rss command [argument...]\n", stderr);
    return 2;
  }
  const pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    return 2;
  }
  if (child == 0) {
    execv(argv[1], argv + 1);
    std::perror("execv");
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(child, &status, 0, &usage) != child) {
    std::perror("wait4");
    return 2;
  }
  std::fprintf(stderr, "peak_rss %ld\n", usage.ru_maxrss);
  if (WIFSIGNALED(status)) {
    return 128 + WTERMSIG(status);
  }
  return WEXITSTATUS(status);
}
