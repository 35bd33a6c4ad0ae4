// Prints platform::UsableCpus() on a line of its own, for the test that starts it under
// taskset.
#include "UsableCpus.h"

#include <cstdio>

int main() {
    std::printf("%d\n", platform::UsableCpus());
    return 0;
}
