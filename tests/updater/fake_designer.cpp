// SPDX-License-Identifier: Apache-2.0
// A stand-in for the installed designer: "fake_designer SECONDS" stays alive that long.
#include <unistd.h>

#include <cstdlib>

int main(int argc, char* argv[])
{
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 0;
    for (int i = 0; i < seconds * 10; ++i)
        ::usleep(100000);
    return 0;
}
