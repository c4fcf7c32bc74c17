// The memo control and its lines. The lines are a TStrings whose changes go
// into the text control. Lines added at the end are painted at once, as the
// platform's memo paints each addition, even inside a run that does not
// return to the message loop. A run logs thousands of statements, so
// additions that follow one another quickly wait and are painted together
// at most once per paint interval; and when more have come since the last
// paint than the view shows, the control is given only the lines in view,
// the whole text following when the message loop runs, the operator's input
// arrives or someone looks at the control. A log cleared before then never
// costs the control the rest.
#pragma once

#include "Controls.h"
#include "StringList.h"

#include <QMetaObject>
#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

class QPlainTextEdit;

// As the platform's memo lines behave: a line added with CR LF inside it
// becomes several lines of the control, and the list then holds the
// control's lines. The operator's typing reaches the list too.
class TMemoStrings : public TStrings {
public:
    explicit TMemoStrings(QPlainTextEdit& edit);
    ~TMemoStrings() override;

    void Insert(int index, std::string line) override;
    void Delete(int index) override;
    void Put(int index, std::string line) override;
    void Clear() override;

    // The control's text as the platform gives it: every line followed by
    // CR LF, except a last line that the operator left without a break.
    std::string ControlText() const;

    // Brings the control up to date with every line.
    void Flush();

    // How long additions at the end may wait before the control paints
    // them without the message loop: a few paints a second keep the run in
    // view. A paint costs about 2 ms of layout, so five a second keep the
    // log's share of a seeding run near 2% (bench/log_bench).
    static constexpr std::chrono::milliseconds defaultPaintInterval{200};
    void SetPaintInterval(std::chrono::milliseconds interval) { paintInterval_ = interval; }

private:
    void ContentsChanged(int position, int removed, int added);
    // Reads every line back from the control.
    void Reload();
    bool EndsWithBreak() const;
    void Appended(int count);
    // Paints the additions now, without the message loop: no input is
    // taken and no other handler runs.
    void PaintNow();
    void AppendPending();
    // The control gets the lines from `from` on, in place of its text.
    void ShowFrom(int from);
    void QueueFlush();

    QPlainTextEdit& edit_;
    QMetaObject::Connection watch_;
    bool editing_ = false;
    int blockCount_ = 1;
    // The last lines, added at the end, that the control has not been
    // given yet; and whether the text ended in a break when the first of
    // them came (then each is followed by a break, else each follows one).
    int pending_ = 0;
    bool pendingAfterBreak_ = true;
    // The control shows only the last lines, as a paint during a run left it.
    bool tailOnly_ = false;
    bool flushQueued_ = false;
    std::chrono::milliseconds paintInterval_ = defaultPaintInterval;
    // None yet: the first addition paints at once.
    std::optional<std::chrono::steady_clock::time_point> paintedAt_;
    // Brings the control up to date before the operator's input reaches it,
    // so that typing lands in the whole text; queued flushes die with it.
    std::unique_ptr<QObject> upToDateFirst_;
};

// Long lines wrap; no scroll bars; the operator may type; no length limit;
// Tab moves the focus on rather than into the text.
class TMemo : public TControl {
public:
    explicit TMemo(TComponent* owner);
    ~TMemo() override;

    TMemoStrings& Lines() { return *lines_; }
    // The control, up to date with the lines.
    QPlainTextEdit* TextEdit() const;

private:
    QPlainTextEdit* edit_;
    std::unique_ptr<TMemoStrings> lines_;
};
