/* The floor of a key at a pseudo-terminal: a program that does no work but
 * wait for a key as a key reader does (poll, then read it) and write a frame
 * of FRAME_BYTES back, until it reads 'q'. Its CPU time per key, in
 * microseconds, goes to RESULT_FILE.
 *
 *     pty_key_floor FRAME_BYTES RESULT_FILE
 */
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  size_t size = (size_t)atol(argv[1]);
  char* frame = malloc(size ? size : 1);
  if (frame == NULL) return 1;
  memset(frame, 'x', size);
  struct termios modes;
  if (tcgetattr(0, &modes) == 0) {
    cfmakeraw(&modes);
    tcsetattr(0, TCSANOW, &modes);
  }
  write(1, "ready", 5);
  struct timespec start, end;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
  long keys = 0;
  for (;;) {
    struct pollfd input = {0, POLLIN, 0};
    unsigned char key;
    if (poll(&input, 1, -1) != 1 || read(0, &key, 1) != 1 || key == 'q') break;
    for (size_t done = 0; done < size;) {
      ssize_t n = write(1, frame + done, size - done);
      if (n <= 0) return 1;
      done += (size_t)n;
    }
    ++keys;
  }
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
  FILE* result = fopen(argv[2], "w");
  if (result == NULL) return 1;
  double ns = (end.tv_sec - start.tv_sec) * 1e9 + (end.tv_nsec - start.tv_nsec);
  fprintf(result, "%.2f\n", keys ? ns / 1e3 / keys : 0.0);
  fclose(result);
  free(frame);
  return 0;
}
