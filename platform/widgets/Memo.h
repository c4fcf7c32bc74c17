// The memo control and its lines. The lines are a TStrings whose changes go
// into the text control: lines added at the end are given to it together
// when the message loop next runs (or when someone looks at the control), so
// that a run that logs thousands of statements costs the control one
// insertion, and none when the log is cleared before the loop runs.
#pragma once

#include "Controls.h"
#include "StringList.h"

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <memory>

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

private:
    void ContentsChanged(int position, int removed, int added);
    // Reads every line back from the control.
    void Reload();
    bool EndsWithBreak() const;
    void AppendLater(const QString& text);

    QPlainTextEdit& edit_;
    QMetaObject::Connection watch_;
    bool editing_ = false;
    int blockCount_ = 1;
    // Text added at the end that the control has not been given yet.
    QString pending_;
    bool flushQueued_ = false;
    // Queued flushes die with it.
    std::unique_ptr<QObject> flushContext_;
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
