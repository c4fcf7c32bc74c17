#include "StringList.h"

#include "Exceptions.h"
#include "Streams.h"

#include <cerrno>
#include <fstream>
#include <iterator>

void TStrings::Insert(int index, std::string line)
{
    WillChange();
    lines_.insert(lines_.begin() + index, std::move(line));
    DidChange();
}

void TStrings::Delete(int index)
{
    WillChange();
    lines_.erase(lines_.begin() + index);
    DidChange();
}

void TStrings::Put(int index, std::string line)
{
    WillChange();
    lines_[static_cast<size_t>(index)] = std::move(line);
    DidChange();
}

void TStrings::Clear()
{
    if (lines_.empty()) return;
    WillChange();
    lines_.clear();
    DidChange();
}

int TStrings::Add(std::string line)
{
    int index = Count();
    Insert(index, std::move(line));
    return index;
}

void TStrings::AddStrings(const TStrings& other)
{
    BeginUpdate();
    for (const auto& line : other.lines_) Add(line);
    EndUpdate();
}

void TStrings::Assign(const TStrings& other)
{
    if (&other == this) return;
    Assign(other.lines_);
}

void TStrings::Assign(std::vector<std::string> lines)
{
    BeginUpdate();
    Clear();
    for (auto& line : lines) Add(std::move(line));
    EndUpdate();
}

std::string TStrings::Text() const
{
    size_t size = 0;
    for (const auto& line : lines_) size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const auto& line : lines_) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void TStrings::SetText(std::string_view text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    Assign(std::move(lines));
}

int TStrings::IndexOfName(std::string_view name) const
{
    for (size_t i = 0; i < lines_.size(); ++i) {
        std::string_view line = lines_[i];
        size_t eq = line.find('=');
        if (eq != std::string_view::npos && line.substr(0, eq) == name) return static_cast<int>(i);
    }
    return -1;
}

std::string TStrings::Value(std::string_view name) const
{
    int index = IndexOfName(name);
    if (index < 0) return {};
    const std::string& line = lines_[static_cast<size_t>(index)];
    return line.substr(line.find('=') + 1);
}

void TStrings::SetValue(std::string_view name, std::string_view value)
{
    int index = IndexOfName(name);
    std::string line = std::string(name) + "=" + std::string(value);
    if (value.empty()) {
        if (index >= 0) Delete(index);
    } else if (index >= 0) {
        Put(index, std::move(line));
    } else {
        Add(std::move(line));
    }
}

void TStrings::LoadFromFile(const std::string& fileName)
{
    std::ifstream file(ResolveFileName(fileName), std::ios::binary);
    if (!file) throw EFOpenError(fileName, errno);
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) throw EReadError("Stream read error");

    std::vector<std::string> lines;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        size_t stop = end;
        if (stop > start && end < content.size() && content[stop - 1] == '\r') --stop;
        lines.emplace_back(content, start, stop - start);
        start = end + 1;
    }
    Assign(std::move(lines));
}

void TStrings::BeginUpdate()
{
    if (updateCount_ == 0) Changing();
    ++updateCount_;
}

void TStrings::EndUpdate()
{
    if (--updateCount_ == 0) Changed();
}
