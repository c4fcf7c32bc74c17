// The program's data resources: blocks of bytes linked into it, found by
// name and type the way a module's resources are found on Windows.
#pragma once

#include "Exceptions.h"
#include "Streams.h"

#include <cstddef>
#include <string>

inline constexpr const char* RT_RCDATA = "RCDATA";

// "Resource %s not found".
class EResNotFound : public Exception {
public:
    using Exception::Exception;
};

// Makes a block known under a name and type; the bytes must live as long
// as the program (they are linked into it). A second block under the same
// name and type takes the first one's place. A name "#n" stands for the
// number n.
void RegisterResource(const std::string& name, const std::string& type, const void* data, size_t size);
void UnregisterResource(const std::string& name, const std::string& type);

// A read-only stream straight over a resource's bytes.
class TResourceStream : public TReadOnlyMemoryStream {
public:
    TResourceStream(const std::string& name, const std::string& type);
    // The resource with the number id.
    static TResourceStream CreateFromID(int id, const std::string& type)
    {
        return TResourceStream("#" + std::to_string(id), type);
    }

private:
    struct Block {
        const void* data;
        size_t size;
    };
    explicit TResourceStream(Block block);
    static Block Find(const std::string& name, const std::string& type);
};
