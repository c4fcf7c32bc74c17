// Lists of 8-bit text lines: the platform's TStrings and TStringList.
//
// Lines are byte strings; nothing here converts encodings. A line break is
// not part of a line.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

    // Every change goes through these four, so a subclass that mirrors the
    // lines elsewhere (a log box) overrides only them.
    virtual void Insert(int index, std::string line);
    virtual void Delete(int index);
    virtual void Put(int index, std::string line);
    virtual void Clear();

    int Add(std::string line);
    void AddStrings(const TStrings& other);
    // Replaces the lines with a copy of another list's, as one bulk change.
    void Assign(const TStrings& other);
    void Assign(std::vector<std::string> lines);

    // The platform's text form: every line followed by CR LF, the last too.
    std::string Text() const;
    // Replaces the lines with the lines of a text: breaks are LF, CR LF or a
    // lone CR; a final break ends the last line rather than adding one.
    void SetText(std::string_view text);

    // name=value lines.
    int IndexOfName(std::string_view name) const;
    std::string Value(std::string_view name) const;
    // Replaces the line of that name, or appends one; an empty value removes it.
    void SetValue(std::string_view name, std::string_view value);

    // Lines split at LF, a CR before the LF dropped; a final LF ends the
    // last line. Raises EFOpenError when the file cannot be opened and
    // EReadError when it cannot be read.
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
    int updateCount_ = 0;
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
