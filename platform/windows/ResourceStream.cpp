/*
 * Keeps a program-wide table of memory blocks under name and type, and opens read-only streams on
 * them. The table holds pointers, not copies, so the bytes must stay valid while they are
 * registered.
 */
#include "ResourceStream.h"

#include <map>
#include <utility>

namespace {
struct Entry {
    const void* data;
    size_t size;
};

std::map<std::pair<std::string, std::string>, Entry>& Resources()
{
    static std::map<std::pair<std::string, std::string>, Entry> resources;
    return resources;
}
} // namespace

void RegisterResource(const std::string& name, const std::string& type, const void* data, size_t size)
{
    // Registering the same name and type again replaces the earlier block.
    Resources()[{name, type}] = Entry{data, size};
}

void UnregisterResource(const std::string& name, const std::string& type)
{
    Resources().erase({name, type});
}

TResourceStream::Block TResourceStream::Find(const std::string& name, const std::string& type)
{
    auto it = Resources().find({name, type});
    if (it == Resources().end()) throw EResNotFound("Resource " + name + " not found");
    return Block{it->second.data, it->second.size};
}

// Find runs before the base stream is built, so an unknown resource throws without any stream
// existing.
TResourceStream::TResourceStream(const std::string& name, const std::string& type)
    : TResourceStream(Find(name, type))
{
}

TResourceStream::TResourceStream(Block block)
    : TReadOnlyMemoryStream(block.data, static_cast<int64_t>(block.size))
{
}
