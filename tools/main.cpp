// The kelda command-line tool.
#include <cstdio>

int main() {
  std::puts("kelda");
  return 0;
}
