/* The floor of any loader: opens, reads and closes each file named in a
 * list, as many times as asked, and does nothing with the bytes but touch
 * them (so the reads cannot be skipped).
 * Usage: read_floor LIST REPEAT   (LIST: one path per line) */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  FILE* list = fopen(argv[1], "r");
  if (list == NULL) return 2;
  int repeat = atoi(argv[2]);
  static char paths[1 << 20];
  size_t used = fread(paths, 1, sizeof paths - 1, list);
  fclose(list);
  paths[used] = 0;
  static char buffer[1 << 20];
  unsigned sum = 0;
  for (int round = 0; round < repeat; ++round) {
    for (char* line = paths; *line != 0;) {
      char* end = strchr(line, '\n');
      if (end != NULL) *end = 0;
      int fd = open(line, O_RDONLY);
      if (fd < 0) return 1;
      ssize_t n;
      while ((n = read(fd, buffer, sizeof buffer)) > 0) sum += (unsigned char)buffer[n - 1];
      close(fd);
      if (end == NULL) break;
      *end = '\n';
      line = end + 1;
    }
  }
  printf("%u\n", sum); /* keeps the reads from being skipped */
  return 0;
}
