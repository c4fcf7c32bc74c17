/*
 * Keeps a list of byte-string lines in step with a parallel vector of line breaks, which counts
 * only while both have the same length. Single edits notify before and after they touch the
 * vectors. Bulk operations open an update bracket, add the lines through those same virtual edits
 * and then attach the breaks, so listeners hear one pair of notifications and see finished data.
 * Loading drains the buffered reader into local vectors before it touches the list.
 */
#include "StringList.h"

#include "Exceptions.h"
#include "Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

void TStrings::Insert(int index, std::string line)
{
    WillChange();
    // The lengths must be compared before lines_ grows. With breaks LF, LF an insert at 1 gives
    // LF, CR LF, LF; breaks that are out of step cannot be matched to lines and are dropped.
    if (breaks_.size() == lines_.size() && !breaks_.empty())
        breaks_.insert(breaks_.begin() + index, TLineBreak::CrLf);
    else
        breaks_.clear();
    lines_.insert(lines_.begin() + index, std::move(line));
    DidChange();
}

void TStrings::Delete(int index)
{
    WillChange();
    if (breaks_.size() == lines_.size() && !breaks_.empty())
        breaks_.erase(breaks_.begin() + index);
    else
        breaks_.clear();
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
    // Clearing an empty list notifies nobody.
    if (lines_.empty()) return;
    WillChange();
    lines_.clear();
    breaks_.clear();
    DidChange();
}

int TStrings::Add(std::string line)
{
    int index = Count();
    Insert(index, std::move(line));
    return index;
}

int TStrings::Add(std::string line, TLineBreak lineBreak)
{
    if (lineBreak == TLineBreak::CrLf) return Add(std::move(line));
    // The bracket holds Changed back until the break is recorded; otherwise a listener that calls
    // Text would still see CR LF.
    BeginUpdate();
    const size_t first = lines_.size();
    const int index = Add(std::move(line));
    AppendBreaks(first, {lineBreak});
    EndUpdate();
    return index;
}

void TStrings::AppendBreaks(size_t firstAdded, const std::vector<TLineBreak>& breaks)
{
    if (breaks.empty()) return;
    // A subclass may have split or merged what it was given; its lines then
    // keep CR LF.
    if (lines_.size() != firstAdded + breaks.size()) return;
    // Three cases: breaks already in step grew with the inserts and are cut back; no breaks at
    // all, or stale ones, are replaced by CR LF for the older lines; a length equal to firstAdded
    // needs nothing. Two plain lines plus one LF line thus become CR LF, CR LF, LF.
    if (breaks_.size() == lines_.size())
        breaks_.resize(firstAdded); // the inserts' CR LFs
    else if (breaks_.size() != firstAdded)
        breaks_.assign(firstAdded, TLineBreak::CrLf);
    breaks_.insert(breaks_.end(), breaks.begin(), breaks.end());
}

void TStrings::AddStrings(const TStrings& other)
{
    // A copy first: the other list may be this one.
    const std::vector<std::string> lines = other.lines_;
    const std::vector<TLineBreak> breaks =
        other.breaks_.size() == lines.size() ? other.breaks_ : std::vector<TLineBreak>{};
    BeginUpdate();
    const size_t first = lines_.size();
    for (const auto& line : lines)
        Add(line);
    AppendBreaks(first, breaks);
    EndUpdate();
}

void TStrings::Assign(const TStrings& other)
{
    // Assigning a list to itself would clear its breaks before they could be copied.
    if (&other == this) return;
    BeginUpdate();
    Assign(other.lines_);
    if (other.breaks_.size() == other.lines_.size()) AppendBreaks(0, other.breaks_);
    EndUpdate();
}

void TStrings::Assign(std::vector<std::string> lines)
{
    BeginUpdate();
    Clear();
    // Clear returns early when there are no lines, and a subclass may override it, so leftover
    // breaks are dropped here as well.
    breaks_.clear();
    for (auto& line : lines)
        Add(std::move(line));
    EndUpdate();
}

std::string TStrings::Text() const
{
    size_t size = 0;
    // Two bytes is the longest break, so the sum is an upper bound and the text is built in one
    // allocation.
    for (const auto& line : lines_)
        size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (size_t i = 0; i < lines_.size(); ++i) {
        text += lines_[i];
        text += LineBreakText(Break(static_cast<int>(i)));
    }
    return text;
}

void TStrings::SetText(std::string_view text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // "a\r\nb\r" gives "a" and "b": the CR at 1 also consumes the LF at 2, and after the last CR
    // start equals the size, so no empty line follows. An empty text gives no lines.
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
    // The first match wins, compared byte by byte with case significant. The name ends at the
    // first "=", and a line without one never matches.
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
    // A found line is sure to contain "=", so find cannot fail here; "a=b=c" yields "b=c".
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
    TTextFileReader file;
    if (int error = file.Open(fileName)) throw EFOpenError(fileName, error);
    std::vector<std::string> lines;
    std::vector<TLineBreak> breaks;
    std::string line;
    TLineBreak lineBreak;
    while (file.ReadLine(line, lineBreak)) {
        // The moved-from string can be used again because ReadLine assigns it anew before
        // returning true.
        lines.push_back(std::move(line));
        breaks.push_back(lineBreak);
    }
    if (file.Error()) throw EReadError::ForFile(fileName, file.Error());

    BeginUpdate();
    Assign(std::move(lines));
    AppendBreaks(0, breaks);
    EndUpdate();
}

void TStrings::BeginUpdate()
{
    // Changing runs before the count rises, so if it throws, no bracket has been opened.
    if (updateCount_ == 0) Changing();
    ++updateCount_;
}

void TStrings::EndUpdate()
{
    if (--updateCount_ == 0) Changed();
}

int TTextFileReader::Open(const std::string& fileName)
{
    Close();
    fd_ = ::open(ResolveFileName(fileName).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return errno;
    // A folder opens for reading here but holds no lines to read.
    struct stat info {};
    // errno is copied before Close can overwrite it. Close also zeroes error_, so a failed open is
    // told by the return value alone, not by Error().
    int error = ::fstat(fd_, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
    if (error) Close();
    return error;
}

void TTextFileReader::Close()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    chunk_.clear();
    next_ = 0;
    atEnd_ = false;
    error_ = 0;
    lastBreak_ = TLineBreak::Lf;
}

// Drops the bytes already handed out, then reads up to 64 KiB behind the unread rest. True means
// new bytes arrived; end of file and a read error both set atEnd_, so neither is tried again.
bool TTextFileReader::Fill()
{
    if (atEnd_ || fd_ < 0) return false;
    constexpr size_t chunkSize = 64 * 1024;
    chunk_.erase(0, next_);
    next_ = 0;
    const size_t kept = chunk_.size();
    chunk_.resize(kept + chunkSize);
    ssize_t n;
    do
        n = ::read(fd_, chunk_.data() + kept, chunkSize);
    while (n < 0 && errno == EINTR);
    if (n < 0) error_ = errno;
    chunk_.resize(kept + static_cast<size_t>(std::max<ssize_t>(n, 0)));
    if (n <= 0) atEnd_ = true;
    return n > 0;
}

bool TTextFileReader::ReadLine(std::string& line, TLineBreak& lineBreak)
{
    size_t searched = next_;
    for (;;) {
        const size_t end = chunk_.find('\n', searched);
        if (end != std::string::npos) {
            size_t stop = end;
            lastBreak_ = TLineBreak::Lf;
            // The bound on next_ keeps the test inside this line. A CR that ended one read is
            // still found, since the unread rest is joined to the next chunk.
            if (stop > next_ && chunk_[stop - 1] == '\r') {
                --stop;
                lastBreak_ = TLineBreak::CrLf;
            }
            line.assign(chunk_, next_, stop - next_);
            lineBreak = lastBreak_;
            next_ = end + 1;
            return true;
        }
        // What is left has no LF; it moves to the chunk's start.
        searched = chunk_.size() - next_;
        if (!Fill()) break;
    }
    // After a read error the partial line is withheld. Otherwise the rest is the last line:
    // "a\r\nb" ends with "b", which takes the CR LF remembered from "a".
    if (error_ || next_ >= chunk_.size()) return false;
    // A last line without a break of its own.
    line.assign(chunk_, next_, std::string::npos);
    lineBreak = lastBreak_;
    next_ = chunk_.size();
    return true;
}
