// Captures what a piece of code writes to standard output or standard error,
// through the FILE itself, so printf and fputs are seen exactly as the program
// writes them. The stream is pointed at a temporary file for the duration of
// the call and restored afterwards.
#ifndef ORVO_TESTS_TESTING_CAPTURE_H_
#define ORVO_TESTS_TESTING_CAPTURE_H_

#include <unistd.h>

#include <cstdio>
#include <string>

namespace orvo::testing {

template <typename Fn>
std::string CaptureStream(std::FILE* stream, Fn&& fn) {
  std::fflush(stream);
  std::FILE* tmp = std::tmpfile();
  if (tmp == nullptr) {
    return "<capture failed>";
  }
  const int fd = fileno(stream);
  const int saved = dup(fd);
  dup2(fileno(tmp), fd);
  fn();
  std::fflush(stream);
  dup2(saved, fd);
  close(saved);
  std::string out;
  std::rewind(tmp);
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, tmp)) > 0) {
    out.append(buffer, n);
  }
  std::fclose(tmp);
  return out;
}

template <typename Fn>
std::string CaptureStdout(Fn&& fn) {
  return CaptureStream(stdout, static_cast<Fn&&>(fn));
}

template <typename Fn>
std::string CaptureStderr(Fn&& fn) {
  return CaptureStream(stderr, static_cast<Fn&&>(fn));
}

}  // namespace orvo::testing

#endif  // ORVO_TESTS_TESTING_CAPTURE_H_
