// The memo control and its lines. The lines are a TStrings whose changes go
// into the text control. Lines added at the end are painted at once, as the
// platform's memo paints each addition, even inside a run that does not
// return to the message loop; but a run logs thousands of statements, so
// additions that follow one another quickly are collected and given to the
// control together, painted at most once per paint interval (and at the
// latest when the message loop next runs or someone looks at the control).
#pragma once

#include "Controls.h"
#include "StringList.h"

#include <QMetaObject>
#include <QObject>
#include <QString>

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

    // Gives the control the lines added since it was last brought up to date.
    void Flush();

    // How long additions at the end may wait before the control paints
    // them without the message loop: a few paints a second keep the run in
    // view and cost it next to nothing.
    static constexpr std::chrono::milliseconds defaultPaintInterval{100};
    void SetPaintInterval(std::chrono::milliseconds interval) { paintInterval_ = interval; }

private:
    void ContentsChanged(int position, int removed, int added);
    // Reads every line back from the control.
    void Reload();
    bool EndsWithBreak() const;
    void AppendLater(const QString& text);
    // Gives the control what is pending and paints it now, without the
    // message loop: no input is taken and no other handler runs.
    void PaintNow();

    QPlainTextEdit& edit_;
    QMetaObject::Connection watch_;
    bool editing_ = false;
    int blockCount_ = 1;
    // Text added at the end that the control has not been given yet.
    QString pending_;
    bool flushQueued_ = false;
    std::chrono::milliseconds paintInterval_ = defaultPaintInterval;
    // None yet: the first addition paints at once.
    std::optional<std::chrono::steady_clock::time_point> paintedAt_;
    // Gives the control what is pending before any event reaches it, so
    // that typing lands in the text as shown; queued flushes die with it.
    std::unique_ptr<QObject> pendingFirst_;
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
