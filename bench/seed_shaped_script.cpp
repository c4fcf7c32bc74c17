// Writes the seed-shaped benchmark script to a file, lines ended by CR LF.
//
//   seed-shaped-script [--null-blobs] FILE
#include "SeedShapedScript.h"

#include <cstdio>
#include <cstring>
#include <fstream>

int main(int argc, char** argv)
{
    bool nullBlobs = argc == 3 && std::strcmp(argv[1], "--null-blobs") == 0;
    if (argc != 2 + nullBlobs) {
        std::fputs("usage: seed-shaped-script [--null-blobs] FILE\n", stderr);
        return 2;
    }
    std::ofstream out(argv[argc - 1], std::ios::binary);
    for (const auto& line : SeedShapedScript(!nullBlobs)) out << line << "\r\n";
    return out ? 0 : 1;
}
