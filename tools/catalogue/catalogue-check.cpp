// catalogue-check SCRIPT ARCHIVE: confirms that a seed script and a report
// archive fit together and have the shape the tool relies on. Exit 0 when all
// invariants hold, 1 (with one message per line) when some break, 2 when a
// file cannot be read.
#include "CatalogueCheck.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

namespace {

std::optional<std::string> ReadFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: catalogue-check SCRIPT ARCHIVE\n";
        return 2;
    }
    auto script = ReadFile(argv[1]);
    auto archive = ReadFile(argv[2]);
    for (int i : {1, 2})
        if (!(i == 1 ? script : archive)) {
            std::cerr << "catalogue-check: cannot read " << argv[i] << "\n";
            return 2;
        }
    auto messages = CheckCatalogue(*script, *archive);
    for (const auto& m : messages)
        std::cout << m << "\n";
    return messages.empty() ? 0 : 1;
}
