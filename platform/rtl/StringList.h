// Lists of 8-bit text lines: the platform's TStrings and TStringList.
//
// Lines are byte strings; nothing here converts encodings. A line break is
// not part of a line, but a line read from a file remembers the break it
// ended with, so that text joined from such lines has the file's breaks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class TLineBreak : uint8_t { CrLf, Lf };

inline std::string_view LineBreakText(TLineBreak lineBreak)
{
    return lineBreak == TLineBreak::Lf ? std::string_view("\n") : std::string_view("\r\n");
}

class TStrings {
public:
    TStrings() = default;
    TStrings(const TStrings&) = delete;
    TStrings& operator=(const TStrings&) = delete;
    virtual ~TStrings() = default;

    int Count() const { return static_cast<int>(lines_.size()); }
    bool Empty() const { return lines_.empty(); }
    const std::string& operator[](int index) const { return lines_[static_cast<size_t>(index)]; }
    const std::vector<std::string>& Lines() const { return lines_; }
    // The break that follows the line: the file's for a line read from a
    // file, CR LF for every other line.
    TLineBreak Break(int index) const
    {
        return breaks_.size() == lines_.size() ? breaks_[static_cast<size_t>(index)] : TLineBreak::CrLf;
    }

    // Every change goes through these four, so a subclass that mirrors the
    // lines elsewhere (a log box) overrides only them. An inserted line is
    // followed by CR LF; a line put in place keeps the break of the line it
    // replaces.
    virtual void Insert(int index, std::string line);
    virtual void Delete(int index);
    virtual void Put(int index, std::string line);
    virtual void Clear();

    int Add(std::string line);
    // Adds a line with the break that follows it.
    int Add(std::string line, TLineBreak lineBreak);
    // Adds copies of another list's lines, each with its break.
    void AddStrings(const TStrings& other);
    // Replaces the lines with a copy of another list's, breaks included, as
    // one bulk change.
    void Assign(const TStrings& other);
    void Assign(std::vector<std::string> lines);

    // The platform's text form: every line followed by its break (CR LF
    // unless the line came from a file that ended it otherwise), the last
    // too.
    std::string Text() const;
    // Replaces the lines with the lines of a text: breaks are LF, CR LF or a
    // lone CR; a final break ends the last line rather than adding one. The
    // text comes from no file, so its lines are followed by CR LF.
    void SetText(std::string_view text);

    // name=value lines.
    int IndexOfName(std::string_view name) const;
    std::string Value(std::string_view name) const;
    // Replaces the line of that name, or appends one; an empty value removes it.
    void SetValue(std::string_view name, std::string_view value);

    // Lines split at LF, a CR before the LF dropped; a final LF ends the
    // last line. Each line remembers its break, LF or CR LF; a last line
    // without one takes the break of the line before it (LF when it is the
    // only line). Raises EFOpenError when the file cannot be opened (a folder
    // included) and EReadError when it cannot be read, each with the file's
    // name and the system's text; the lines are then left as they were.
    void LoadFromFile(const std::string& fileName);

    // A bracket around a bulk change: the before-change notification fires
    // once, when the outermost bracket opens.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

protected:
    // Called before every change; inside an update bracket only when it opens.
    virtual void Changing() {}
    virtual void Changed() {}

    void WillChange()
    {
        if (updateCount_ == 0) Changing();
    }
    void DidChange()
    {
        if (updateCount_ == 0) Changed();
    }

    std::vector<std::string> lines_;

private:
    // Appends the breaks of lines just added at the end, when the list
    // took them as they were given.
    void AppendBreaks(size_t firstAdded, const std::vector<TLineBreak>& breaks);

    // Parallel to lines_ from the first line with a break other than CR LF
    // on; empty before. A subclass that changes lines_ by itself leaves it
    // out of step, and then every break reads CR LF.
    std::vector<TLineBreak> breaks_;
    int updateCount_ = 0;
};

// Reads a text file one line at a time, without holding it whole, telling
// each line's break as TStrings::LoadFromFile does.
class TTextFileReader {
public:
    TTextFileReader() = default;
    TTextFileReader(const TTextFileReader&) = delete;
    TTextFileReader& operator=(const TTextFileReader&) = delete;
    ~TTextFileReader() { Close(); }

    // Opens the file (its name as the file-name resolver gives it) for
    // reading. Answers 0, or the system's error number: EISDIR for a folder.
    int Open(const std::string& fileName);
    // The next line without its break, and the break. False at the end of
    // the file and after a read error, whose number Error() then holds.
    bool ReadLine(std::string& line, TLineBreak& lineBreak);
    int Error() const { return error_; }
    void Close();

private:
    bool Fill();

    int fd_ = -1;
    std::string chunk_;
    size_t next_ = 0;
    bool atEnd_ = false;
    int error_ = 0;
    TLineBreak lastBreak_ = TLineBreak::Lf;
};

class TStringList : public TStrings {
public:
    using TNotifyEvent = std::function<void(TStringList* sender)>;

    TNotifyEvent OnChanging;
    TNotifyEvent OnChange;

protected:
    void Changing() override
    {
        if (OnChanging) OnChanging(this);
    }
    void Changed() override
    {
        if (OnChange) OnChange(this);
    }
};
