/* The helpers of bench/hostile: crowds a directory with entries, lays out
 * a sparse file, and runs a program to count the bytes it read.
 *
 *   hostile_tool crowd DIR N          creates N empty files f0000000... in DIR
 *   hostile_tool sparse FILE SIZE OFFSET...
 *                                     FILE of SIZE bytes holding 4 KiB of 'x'
 *                                     at each OFFSET, holes elsewhere
 *   hostile_tool read-bytes PROGRAM   runs PROGRAM (no arguments) here, its
 *                                     output to /dev/null, and prints
 *                                     "EXIT-STATUS BYTES-READ"
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

static int usage(void) {
  fputs(
      "usage: hostile_tool crowd DIR N\n"
      "       hostile_tool sparse FILE SIZE OFFSET...\n"
      "       hostile_tool read-bytes PROGRAM\n"
      "  crowd       creates N empty files f0000000... in DIR\n"
      "  sparse      FILE of SIZE bytes, 4 KiB of 'x' at each OFFSET\n"
      "  read-bytes  runs PROGRAM here; prints its exit status and the\n"
      "              bytes it read (rchar of /proc/PID/io)\n",
      stderr);
  return 2;
}

static int crowd(const char* dir, long n) {
  int d = open(dir, O_RDONLY | O_DIRECTORY);
  if (d < 0) {
    perror(dir);
    return 1;
  }
  char name[32];
  for (long i = 0; i < n; ++i) {
    snprintf(name, sizeof name, "f%07ld", i);
    int fd = openat(d, name, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
      fprintf(stderr, "%s/%s: %s\n", dir, name, strerror(errno));
      return 1;
    }
    close(fd);
  }
  close(d);
  return 0;
}

static int sparse(const char* path, long long size, char** offsets, int count) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ftruncate(fd, size) != 0) {
    perror(path);
    return 1;
  }
  char block[4096];
  memset(block, 'x', sizeof block);
  for (int i = 0; i < count; ++i) {
    long long at = atoll(offsets[i]);
    if (pwrite(fd, block, sizeof block, at) != (ssize_t)sizeof block) {
      perror(path);
      return 1;
    }
  }
  return close(fd) == 0 ? 0 : 1;
}

static int read_bytes(const char* program) {
  pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    /* Its standard output would mix with the figures. */
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 1);
    execl(program, program, (char*)NULL);
    _exit(127);
  }
  /* Stopped as a zombie, its I/O counters can still be read. */
  siginfo_t info;
  if (waitid(P_PID, pid, &info, WEXITED | WNOWAIT) != 0) return 1;
  char path[64], line[128];
  snprintf(path, sizeof path, "/proc/%d/io", (int)pid);
  long long rchar = -1;
  FILE* io = fopen(path, "r");
  if (io != NULL) {
    while (fgets(line, sizeof line, io) != NULL)
      if (strncmp(line, "rchar:", 6) == 0) rchar = atoll(line + 6);
    fclose(io);
  }
  int status;
  waitpid(pid, &status, 0);
  printf("%d %lld\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1, rchar);
  return rchar < 0 ? 1 : 0;
}

int main(int argc, char** argv) {
  if (argc >= 2 && (strcmp(argv[1], "--help") == 0)) {
    usage();
    return 0;
  }
  if (argc >= 2 && strcmp(argv[1], "--version") == 0) {
    puts("hostile_tool " SHUNT_VERSION);
    return 0;
  }
  if (argc == 4 && strcmp(argv[1], "crowd") == 0)
    return crowd(argv[2], atol(argv[3]));
  if (argc >= 4 && strcmp(argv[1], "sparse") == 0)
    return sparse(argv[2], atoll(argv[3]), argv + 4, argc - 4);
  if (argc == 3 && strcmp(argv[1], "read-bytes") == 0)
    return read_bytes(argv[2]);
  return usage();
}
