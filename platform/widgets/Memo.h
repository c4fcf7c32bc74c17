// The memo control and its lines. The lines are a TStrings whose every
// change goes straight into the text control, one edit per change, so that
// a log that grows by thousands of additions costs one insertion each.
#pragma once

#include "Controls.h"
#include "StringList.h"

#include <QMetaObject>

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

private:
    void ContentsChanged(int position, int removed, int added);
    // Reads every line back from the control.
    void Reload();
    bool EndsWithBreak() const;

    QPlainTextEdit& edit_;
    QMetaObject::Connection watch_;
    bool editing_ = false;
    int blockCount_ = 1;
};

// Long lines wrap; no scroll bars; the operator may type; no length limit;
// Tab moves the focus on rather than into the text.
class TMemo : public TControl {
public:
    explicit TMemo(TComponent* owner);
    ~TMemo() override;

    TMemoStrings& Lines() { return *lines_; }
    QPlainTextEdit* TextEdit() const { return edit_; }

private:
    QPlainTextEdit* edit_;
    std::unique_ptr<TMemoStrings> lines_;
};
