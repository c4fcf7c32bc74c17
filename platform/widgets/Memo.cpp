#include "Memo.h"

#include "AnsiText.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>

namespace {
// The control's lines are broken at CR LF only, as the platform's are: a
// text with n breaks gives n + 1 lines, so a final break ends the last line
// with an empty one after it (the memo's own break follows that).
std::vector<std::string> SplitAtCrLf(std::string text)
{
    std::vector<std::string> parts;
    size_t end = text.find("\r\n");
    if (end == std::string::npos) {
        parts.push_back(std::move(text));
        return parts;
    }
    size_t start = 0;
    for (; end != std::string::npos; end = text.find("\r\n", start)) {
        parts.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    parts.push_back(text.substr(start));
    return parts;
}

QString Joined(const std::vector<std::string>& parts)
{
    QString text;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) text += QChar('\n');
        text += FromAnsi(parts[i]);
    }
    return text;
}

class UpToDateFirst : public QObject {
public:
    explicit UpToDateFirst(TMemoStrings& lines) : lines_(lines) {}

    // Only the events by which the operator edits: others come also while
    // the control is being destroyed.
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::Drop:
            lines_.Flush();
            break;
        default:
            break;
        }
        return false;
    }

private:
    TMemoStrings& lines_;
};
} // namespace

TMemoStrings::TMemoStrings(QPlainTextEdit& edit)
    : edit_(edit), upToDateFirst_(std::make_unique<UpToDateFirst>(*this))
{
    // Keys reach the control, mouse clicks and drops its viewport.
    edit_.installEventFilter(upToDateFirst_.get());
    edit_.viewport()->installEventFilter(upToDateFirst_.get());
    watch_ = QObject::connect(
        edit_.document(), &QTextDocument::contentsChange, &edit_,
        [this](int position, int removed, int added) { ContentsChanged(position, removed, added); });
}

TMemoStrings::~TMemoStrings()
{
    QObject::disconnect(watch_);
}

bool TMemoStrings::EndsWithBreak() const
{
    if (pending_ > 0) return pendingAfterBreak_;
    const QTextDocument* document = edit_.document();
    return document->characterCount() > 1 && document->lastBlock().length() == 1;
}

void TMemoStrings::Insert(int index, std::string line)
{
    index = std::clamp(index, 0, Count());
    // The added text and its own break, as the control would take it.
    auto parts = SplitAtCrLf(std::move(line));
    const bool atEnd = index == Count();
    // The lines themselves go through the base list, which keeps what it
    // knows of each line; one change for all of them.
    BeginUpdate();
    if (!atEnd) {
        Flush();
        QTextDocument* document = edit_.document();
        QTextCursor cursor(document);
        cursor.setPosition(document->findBlockByNumber(index).position());
        editing_ = true;
        cursor.insertText(Joined(parts) + QChar('\n'));
        editing_ = false;
        blockCount_ = document->blockCount();
        edit_.setTextCursor(cursor);
    } else if (pending_ == 0) {
        // A last line without a break gets one before the new text instead.
        pendingAfterBreak_ = Count() == 0 || EndsWithBreak();
    }
    for (std::string& part : parts)
        TStrings::Insert(index++, std::move(part));
    if (atEnd) Appended(static_cast<int>(parts.size()));
    EndUpdate();
}

void TMemoStrings::Appended(int count)
{
    // A run logs thousands of statements without returning to the message
    // loop. Each addition is painted when it comes, unless the last paint
    // was less than an interval ago: then it waits for the next addition
    // after the interval, or for the loop, whichever comes first. Nothing
    // is painted while the control is hidden.
    pending_ += count;
    if (edit_.isVisible() &&
        (!paintedAt_ || std::chrono::steady_clock::now() - *paintedAt_ >= paintInterval_))
        PaintNow();
    QueueFlush();
}

void TMemoStrings::QueueFlush()
{
    if (flushQueued_ || (pending_ == 0 && !tailOnly_)) return;
    flushQueued_ = true;
    QMetaObject::invokeMethod(
        upToDateFirst_.get(), [this] { Flush(); }, Qt::QueuedConnection);
}

void TMemoStrings::PaintNow()
{
    // What the view shows at the end: as many lines as it has rows, and
    // one more for a row cut at the top (each line takes a row at least).
    const int rows = edit_.viewport()->height() / std::max(1, edit_.fontMetrics().lineSpacing()) + 2;
    if (!tailOnly_ && pending_ <= rows)
        AppendPending();
    else
        // Giving the control everything that came since the last paint
        // would cost the run more than the paint; the view shows the same.
        ShowFrom(std::max(0, Count() - rows));
    // repaint() paints the viewport through the widget's paint event, sent
    // rather than posted: nothing else in the event queue is delivered.
    edit_.viewport()->repaint();
    // Counted from the end of the paint, so that a slow paint cannot take
    // the whole run.
    paintedAt_ = std::chrono::steady_clock::now();
}

void TMemoStrings::AppendPending()
{
    if (pending_ == 0) return;
    QString text;
    for (int i = Count() - pending_; i < Count(); ++i) {
        if (!pendingAfterBreak_) text += QChar('\n');
        text += FromAnsi((*this)[i]);
        if (pendingAfterBreak_) text += QChar('\n');
    }
    pending_ = 0;
    QTextDocument* document = edit_.document();
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    editing_ = true;
    cursor.insertText(text);
    editing_ = false;
    blockCount_ = document->blockCount();
    // The caret goes where the text went, and the view follows it.
    edit_.setTextCursor(cursor);
}

void TMemoStrings::ShowFrom(int from)
{
    const bool breakAtEnd = EndsWithBreak();
    QString text;
    for (int i = from; i < Count(); ++i) {
        if (i > from) text += QChar('\n');
        text += FromAnsi((*this)[i]);
    }
    if (breakAtEnd) text += QChar('\n');
    pending_ = 0;
    tailOnly_ = from > 0;
    editing_ = true;
    edit_.setPlainText(text);
    editing_ = false;
    blockCount_ = edit_.document()->blockCount();
    QTextCursor cursor(edit_.document());
    cursor.movePosition(QTextCursor::End);
    edit_.setTextCursor(cursor);
}

void TMemoStrings::Flush()
{
    flushQueued_ = false;
    if (tailOnly_)
        ShowFrom(0);
    else
        AppendPending();
}

void TMemoStrings::Delete(int index)
{
    if (index < 0 || index >= Count()) return;
    Flush();
    QTextDocument* document = edit_.document();
    QTextBlock block = document->findBlockByNumber(index);
    QTextBlock next = block.next();
    QTextCursor cursor(document);
    int start = block.position();
    if (next.isValid()) {
        cursor.setPosition(start);
        cursor.setPosition(next.position(), QTextCursor::KeepAnchor);
    } else {
        // The last line, without a break: its break before goes with it.
        cursor.setPosition(std::max(start - 1, 0));
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    }
    editing_ = true;
    cursor.removeSelectedText();
    editing_ = false;
    blockCount_ = document->blockCount();
    TStrings::Delete(index);
}

void TMemoStrings::Put(int index, std::string line)
{
    if (index < 0 || index >= Count()) return;
    Flush();
    QTextDocument* document = edit_.document();
    QTextBlock block = document->findBlockByNumber(index);
    QTextCursor cursor(document);
    cursor.setPosition(block.position());
    cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    editing_ = true;
    // The line's own break, if it ends in one, ends it here too.
    auto parts = SplitAtCrLf(line);
    if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
    cursor.insertText(Joined(parts));
    editing_ = false;
    blockCount_ = document->blockCount();
    if (line.find("\r\n") == std::string::npos)
        TStrings::Put(index, std::move(line));
    else
        Reload();
}

void TMemoStrings::Clear()
{
    pending_ = 0;
    tailOnly_ = false;
    if (!edit_.document()->isEmpty()) {
        editing_ = true;
        edit_.clear();
        editing_ = false;
        blockCount_ = edit_.document()->blockCount();
    }
    TStrings::Clear();
}

std::string TMemoStrings::ControlText() const
{
    std::string text;
    for (size_t i = 0; i < lines_.size(); ++i) {
        text += lines_[i];
        if (i + 1 < lines_.size() || EndsWithBreak()) text += "\r\n";
    }
    return text;
}

void TMemoStrings::ContentsChanged(int position, int, int added)
{
    if (editing_) return;
    // The operator typed. Within one line (the common case) only that line
    // is read again; anything larger reads them all.
    QTextDocument* document = edit_.document();
    QTextBlock first = document->findBlock(position);
    QTextBlock last = document->findBlock(position + added);
    const bool oneLine = document->blockCount() == blockCount_ && first == last;
    blockCount_ = document->blockCount();
    if (oneLine && first.blockNumber() < Count() && (first.length() > 1 || first.next().isValid())) {
        TStrings::Put(first.blockNumber(), ToAnsi(first.text()));
        return;
    }
    Reload();
}

void TMemoStrings::Reload()
{
    std::vector<std::string> lines;
    const QTextDocument* document = edit_.document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        lines.push_back(ToAnsi(block.text()));
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    BeginUpdate();
    TStrings::Clear();
    for (std::string& line : lines)
        TStrings::Insert(Count(), std::move(line));
    EndUpdate();
}

TMemo::TMemo(TComponent* owner)
    : TControl(owner, new QPlainTextEdit), edit_(static_cast<QPlainTextEdit*>(Widget())),
      lines_(std::make_unique<TMemoStrings>(*edit_))
{
    edit_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_->setTabChangesFocus(true);
    edit_->setUndoRedoEnabled(false);
}

TMemo::~TMemo() = default;

QPlainTextEdit* TMemo::TextEdit() const
{
    lines_->Flush();
    return edit_;
}
