#include "frame/autoload.h"

int AutoLoadZiruroz() { return 0; }

int DirectoryPart(char16_t* path) {
  if (path == nullptr) return -1;
  int cut = -1;
  for (int i = 0; path[i] != 0; ++i) {
    if (path[i] == u'/' || path[i] == u'\\') cut = i;
  }
  if (cut < 0 && path[0] != 0 && path[1] == u':') {
    char16_t c = path[0];
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) cut = 1;
  }
  if (cut < 0) {
    path[0] = 0;
    return 0;
  }
  path[cut + 1] = 0;
  return 1;
}
