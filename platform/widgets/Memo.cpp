#include "Memo.h"

#include "AnsiText.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>

namespace {
// The control's lines are broken at CR LF only, as the platform's are; a
// final break ends the last part rather than starting another.
std::vector<std::string> SplitAtCrLf(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) break;
        parts.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    if (start < text.size()) parts.push_back(text.substr(start));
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

class PendingFirst : public QObject {
public:
    explicit PendingFirst(TMemoStrings& lines) : lines_(lines) {}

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
    : edit_(edit), pendingFirst_(std::make_unique<PendingFirst>(*this))
{
    // Keys reach the control, mouse clicks and drops its viewport.
    edit_.installEventFilter(pendingFirst_.get());
    edit_.viewport()->installEventFilter(pendingFirst_.get());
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
    if (!pending_.isEmpty()) return pending_.endsWith(QChar('\n'));
    const QTextDocument* document = edit_.document();
    return document->characterCount() > 1 && document->lastBlock().length() == 1;
}

void TMemoStrings::Insert(int index, std::string line)
{
    index = std::clamp(index, 0, Count());
    // The added text and its own break, as the control would take it.
    auto parts = SplitAtCrLf(line + "\r\n");
    if (parts.empty()) parts.emplace_back();

    QString text = Joined(parts);
    WillChange();
    if (index < Count()) {
        Flush();
        QTextDocument* document = edit_.document();
        QTextCursor cursor(document);
        cursor.setPosition(document->findBlockByNumber(index).position());
        text += QChar('\n');
        editing_ = true;
        cursor.insertText(text);
        editing_ = false;
        blockCount_ = document->blockCount();
        edit_.setTextCursor(cursor);
    } else {
        // A last line without a break gets one before the new text instead.
        if (Count() > 0 && !EndsWithBreak())
            text.prepend(QChar('\n'));
        else
            text += QChar('\n');
        AppendLater(text);
    }
    lines_.insert(lines_.begin() + index, std::make_move_iterator(parts.begin()),
                  std::make_move_iterator(parts.end()));
    DidChange();
}

void TMemoStrings::AppendLater(const QString& text)
{
    // A run logs thousands of statements without returning to the message
    // loop. Each addition is painted when it comes, unless the last paint
    // was less than an interval ago: then it waits for the next addition
    // after the interval, or for the loop, whichever comes first. A log
    // cleared before then never gives the control what was waiting.
    pending_ += text;
    if (!paintedAt_ || std::chrono::steady_clock::now() - *paintedAt_ >= paintInterval_) {
        PaintNow();
        return;
    }
    if (flushQueued_) return;
    flushQueued_ = true;
    QMetaObject::invokeMethod(
        pendingFirst_.get(), [this] { Flush(); }, Qt::QueuedConnection);
}

void TMemoStrings::PaintNow()
{
    Flush();
    // repaint() paints the viewport through the widget's paint event, sent
    // rather than posted: nothing else in the event queue is delivered.
    edit_.viewport()->repaint();
    // Counted from the end of the paint, so that a slow paint cannot take
    // the whole run.
    paintedAt_ = std::chrono::steady_clock::now();
}

void TMemoStrings::Flush()
{
    flushQueued_ = false;
    if (pending_.isEmpty()) return;
    // Taken first: the control's own events while it takes the text come
    // back here.
    const QString text = std::exchange(pending_, QString());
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
    WillChange();
    editing_ = true;
    cursor.removeSelectedText();
    editing_ = false;
    blockCount_ = document->blockCount();
    lines_.erase(lines_.begin() + index);
    DidChange();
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
    WillChange();
    editing_ = true;
    cursor.insertText(Joined(SplitAtCrLf(line)));
    editing_ = false;
    blockCount_ = document->blockCount();
    if (line.find("\r\n") == std::string::npos)
        lines_[static_cast<size_t>(index)] = std::move(line);
    else
        Reload();
    DidChange();
}

void TMemoStrings::Clear()
{
    if (lines_.empty() && pending_.isEmpty() && edit_.document()->isEmpty()) return;
    WillChange();
    pending_.clear();
    editing_ = true;
    edit_.clear();
    editing_ = false;
    blockCount_ = edit_.document()->blockCount();
    lines_.clear();
    DidChange();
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
        lines_[static_cast<size_t>(first.blockNumber())] = ToAnsi(first.text());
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
    lines_ = std::move(lines);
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
