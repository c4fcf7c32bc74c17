/*
 * Wraps Qt widgets as components: captions and text cross through the ANSI conversions, and
 * geometry goes straight to the widget. A click travels from Qt's signal to Click and from there
 * to OnClick under CallHandler, which keeps exceptions out of Qt's frames. Labels watch their own
 * font changes and resize themselves.
 */
#include "Controls.h"

#include "AnsiText.h"
#include "Application.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <limits>

namespace {
// Qt's push buttons outside a dialog ignore Enter; Windows' take it when
// they have the focus.
class TPushButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Qt reports the main key as Key_Return and the keypad's as Key_Enter. Returning without
        // the base call keeps the key from being passed on to the parent.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};
} // namespace

TControl::TControl(TComponent* owner, QWidget* widget) : TComponent(owner), widget_(widget) {}

TControl::~TControl()
{
    // Already gone when the form's window went first and took its children.
    delete widget_.data();
}

void TControl::SetParent(QWidget* clientArea)
{
    // Qt hides a widget when its parent changes, so it must be shown again.
    widget_->setParent(clientArea);
    widget_->show();
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    widget_->setGeometry(left, top, width, height);
}

namespace {
// A label that follows its font: the form's font reaches it only once it
// has a parent, and later changes of the font must resize it too.
class TAutoSizeLabel : public QLabel {
public:
    explicit TAutoSizeLabel(TLabel& owner) : owner_(owner) {}

protected:
    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange) owner_.AdjustBounds();
    }

private:
    TLabel& owner_;
};
} // namespace

// The inner label gets a reference to an object still under construction; it just stores it and
// uses it on a later font change.
TLabel::TLabel(TComponent* owner)
    : TControl(owner, new TAutoSizeLabel(*this)), label_(static_cast<QLabel*>(Widget()))
{
    // Plain text keeps Qt from reading a caption with tags as rich text.
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

std::string TLabel::Caption() const
{
    return ToAnsi(label_->text());
}

void TLabel::SetCaption(const std::string& caption)
{
    label_->setText(FromAnsi(caption));
    AdjustBounds();
}

void TLabel::AdjustBounds()
{
    // With AutoSize off, the size given to SetBounds stands. Otherwise the text is measured as a
    // single line.
    if (!AutoSize) return;
    QFontMetrics metrics(label_->font());
    label_->resize(metrics.horizontalAdvance(label_->text()), metrics.height());
}

TEdit::TEdit(TComponent* owner) : TControl(owner, new QLineEdit), edit_(static_cast<QLineEdit*>(Widget()))
{
    // QLineEdit would otherwise stop at 32767 characters.
    edit_->setMaxLength(std::numeric_limits<int>::max());
}

std::string TEdit::Text() const
{
    return ToAnsi(edit_->text());
}
void TEdit::SetText(const std::string& text)
{
    edit_->setText(FromAnsi(text));
}

TButtonControl::TButtonControl(TComponent* owner, QAbstractButton* button)
    : TControl(owner, button), button_(button)
{
    // The lambda holds a bare this; the connection ends with the button, which ~TControl deletes
    // if it still exists.
    QObject::connect(button_, &QAbstractButton::clicked, [this] { Click(); });
}

std::string TButtonControl::Caption() const
{
    return ToAnsi(button_->text());
}
void TButtonControl::SetCaption(const std::string& caption)
{
    button_->setText(FromAnsi(caption));
}

void TButtonControl::Click()
{
    if (OnClick) CallHandler([this] { OnClick(this); });
}

TButton::TButton(TComponent* owner) : TButtonControl(owner, new TPushButton)
{
    auto* button = static_cast<QPushButton*>(Widget());
    button->setAutoDefault(false);
    button->setDefault(false);
}

TSpeedButton::TSpeedButton(TComponent* owner) : TButtonControl(owner, new QToolButton)
{
    // Clicking therefore leaves the focus where it was, such as in an edit.
    Widget()->setFocusPolicy(Qt::NoFocus);
}
